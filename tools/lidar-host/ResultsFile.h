#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "lidarhost.pb.h"
#include "scannersensor.pb.h"

namespace google::protobuf::io {
class FileInputStream;
class ZeroCopyInputStream;
}  // namespace google::protobuf::io

namespace lidarhost {

class ProtoTextFile;
class TextFieldReader;

// A results file, read step by step: the scanner results a run hands its sensors, each kept
// both parsed and as its encoding (the serialized pb::ScannerSensorResult, made once when the
// result is read), so that a step publishes them into the data provider without parsing,
// copying or serializing. Only the step being read is held, whatever the file's length.
//
// The file holds a lidarhost.schema.ResultsFile: per step a time in milliseconds and the results
// of some or all sensors, each found by its uniqueID. It comes in two forms, told by its name:
// - a name ending in ".binpb": protobuf's binary form of the ResultsFile message, each step a
//   length-delimited field 1; about a third of the text's size and tens of times faster to
//   read, for large or generated files;
// - any other name: protobuf's text form, for files people write and edit. Its steps are read
//   one top-level `step` at a time (TextFieldReader).
// `lidar-host convert` turns one form into the other (ResultsFileWriter).
class ResultsFile {
 public:
  struct Result {
    std::int32_t uniqueId;
    // The parsed result; a HostRun's step swaps it into the data provider, so that it then
    // holds what it replaced there.
    pb::ScannerSensorResult message;
    std::shared_ptr<const std::string> encoding;  // of `message` as read
    // Where the result is, for messages: "<file>:<line>:<column>" in the text form,
    // "<file>: step <i> (byte <offset>), result <r>" in the binary form.
    std::string where;
  };
  struct Step {
    std::int64_t time;  // milliseconds
    std::vector<Result> results;
  };
  enum class Form { kText, kBinary };

  // The form a results file's name gives.
  static Form formOf(const std::string& path);

  // Opens the results file `path` for reading from its first step. Throws std::runtime_error
  // "<path>: <reason>" for a file that cannot be opened or is not a regular file.
  explicit ResultsFile(const std::string& path);
  ~ResultsFile();
  ResultsFile(const ResultsFile&) = delete;
  ResultsFile& operator=(const ResultsFile&) = delete;

  const std::string& getPath() const { return path_; }

  // Reads the next step into *step, replacing what it held and reusing its results' memory.
  // False after the last step. Throws std::runtime_error naming the file and where in it: text
  // that does not parse, a binary step cut short or not parsing, a step without a time or with
  // one not above the step before, a result without a uniqueID, a sensor given twice in a step.
  bool next(Step* step);
  // Back to the first step.
  void rewind();

  // Reads the first `count` steps (every step when 0), one at a time as a run takes them, and
  // checks that each result's sensor is one of `uniqueIds`; then rewinds. Returns the times of
  // the steps read, fewer than `count` when the file holds fewer. Throws as next() does and
  // unknownSensor's error. A text file's steps are kept as they were checked, in the binary
  // form in memory or a temporary file (ResultsFileWriter::unnamed), which later reads take
  // them from: the text is parsed once, and the run gets what was checked. In either form the
  // file then ends after the steps checked.
  std::vector<std::int64_t> check(const std::set<std::int32_t>& uniqueIds, std::size_t count);

  // "<where>: no lidar sensor has the unique id <id>", for a result of a sensor the run lacks.
  static std::runtime_error unknownSensor(const Result& result);
  // A result of the sensor message.uniqueid() with its encoding made now.
  static Result makeResult(pb::ScannerSensorResult message, std::string where = {});

 private:
  class Places;
  class TextPlaces;
  class BinaryPlaces;

  bool read(Step* step, bool encode);
  bool readText(Step* step, bool encode);
  bool readBinary(Step* step, bool encode);
  // Checks the parsed step and takes its results into *step.
  void take(schema::ResultsStep& parsed, const Places& places, Step* step, bool encode);

  std::string path_;
  Form form_;
  int fd_ = -1;             // -1 once a checked copy in memory stands for the file
  std::uint64_t size_ = 0;  // of the file when opened, or of the checked copy
  std::size_t index_ = 0;   // of the next step
  // The steps check() took, which later reads end after.
  std::size_t stepLimit_ = std::numeric_limits<std::size_t>::max();
  std::int64_t lastTime_ = 0;
  std::unordered_set<std::int32_t> seen_;  // the sensors of the step being taken
  // The text form: the current piece (one top-level field; a list form may hold several steps).
  std::unique_ptr<TextFieldReader> text_;
  std::string pieceText_;
  std::unique_ptr<ProtoTextFile> pieceFile_;
  schema::ResultsFile piece_;
  int pieceNext_ = 0;
  // The binary form.
  std::unique_ptr<google::protobuf::io::ZeroCopyInputStream> binary_;
  google::protobuf::io::FileInputStream* file_ = nullptr;  // binary_ when it reads fd_
  std::string copyBytes_;     // the checked copy of a text file, when it stayed in memory
  std::uint64_t offset_ = 0;  // of the next step
  bool copied_ = false;       // reading the checked copy of a text file
  schema::ResultsStep binaryStep_;
};

}  // namespace lidarhost
