#pragma once

#include <cstddef>
#include <string>

#include "ResultsFile.h"

namespace lidarhost {

// Writes a results file step by step, in the form its name gives (ResultsFile::formOf), into a
// file beside it that commit() moves into place: until then, and after any failure, the file
// at `path` stays as it was. The text form is what protobuf's text printer writes for the
// whole ResultsFile message; the binary form is that message's binary encoding.
class ResultsFileWriter {
 public:
  // Throws std::runtime_error "<path>: <reason>" when the file beside it cannot be made.
  explicit ResultsFileWriter(const std::string& path);
  // Without commit, removes the file beside the destination.
  ~ResultsFileWriter();
  ResultsFileWriter(const ResultsFileWriter&) = delete;
  ResultsFileWriter& operator=(const ResultsFileWriter&) = delete;

  // Appends a step: its time and its results' messages (text) or encodings (binary). Throws
  // std::runtime_error "<path>: cannot write: <reason>".
  void write(const ResultsFile::Step& step);
  // Completes the file and moves it to `path`. Throws as write() does.
  void commit();

  std::size_t getStepCount() const { return steps_; }

 private:
  void flush();
  [[noreturn]] void fail(int error) const;

  std::string path_;
  std::string partPath_;  // the file being written, beside path_
  ResultsFile::Form form_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t steps_ = 0;
};

}  // namespace lidarhost
