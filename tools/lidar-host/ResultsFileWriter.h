#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ResultsFile.h"

namespace lidarhost {

class StagedOutput;

// Writes a results file step by step, in the form its name gives (ResultsFile::formOf), into a
// file beside it that commit() moves into place (StagedOutput): until then, and after any
// failure, the file at `path` stays as it was. The text form is what protobuf's text printer writes
// for the whole ResultsFile message; the binary form is that message's binary encoding.
class ResultsFileWriter {
 public:
  // Throws std::runtime_error naming `path` when the file beside it cannot be made.
  explicit ResultsFileWriter(const std::string& path);
  // A binary results file without a name, for steps to be read again: in memory up to 1 MiB,
  // beyond that in a file in the system's temporary folder that is gone once closed.
  static std::unique_ptr<ResultsFileWriter> unnamed();
  // Without commit, the file beside the destination is removed.
  ~ResultsFileWriter();
  ResultsFileWriter(const ResultsFileWriter&) = delete;
  ResultsFileWriter& operator=(const ResultsFileWriter&) = delete;

  // Appends a step: its time and its results' messages (text) or encodings (binary). Throws
  // std::runtime_error "<path>: cannot write: <reason>", and for the text form one naming
  // where a result is that holds fields the schema does not know (text cannot hold them).
  void write(const ResultsFile::Step& step);
  // Completes the file and moves it to `path`. Throws as write() does.
  void commit();
  // Completes an unnamed file and hands over its descriptor, at the file's start, which the
  // caller closes; or -1, with the whole file in *bytes, when it stayed in memory. Throws as
  // write() does.
  int release(std::string* bytes);

  std::size_t getStepCount() const { return steps_; }

 private:
  ResultsFileWriter(int fd, std::string description);
  void flush();
  [[noreturn]] void fail(int error) const;

  std::string path_;  // or what an unnamed file is, for messages
  ResultsFile::Form form_;
  std::unique_ptr<StagedOutput> staged_;  // beside path_; null for an unnamed file
  int fd_ = -1;
  std::string buffer_;
  std::size_t steps_ = 0;
};

}  // namespace lidarhost
