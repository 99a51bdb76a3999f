#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace lidarhost {

// The scanner results a run hands its sensors, step by step, each kept as the serialized
// pb::ScannerSensorResult that the host writes into the data provider: a step serializes
// nothing. Several steps may share the same bytes.
//
// The file (lidarhost.ResultsFile in protobuf text format) holds per step a time in milliseconds
// and the results of some or all sensors, each found by its uniqueID.
class ResultsFile {
 public:
  struct Result {
    std::int32_t uniqueId;
    std::size_t bytes;  // index of the result's bytes (getBytes)
    std::string where;  // "<file>:<line>:<column>" of the result, for messages
  };
  struct Step {
    std::int64_t time;  // milliseconds
    std::vector<Result> results;
  };

  ResultsFile() = default;

  // Reads a results file. Throws std::runtime_error naming the file, line and column: a file
  // that does not parse, a step without a time or with one not above the step before, a result
  // without a uniqueID, a sensor given twice in one step.
  static ResultsFile read(const std::string& path);

  // For runs made up in memory: bytes to share among steps, and steps that refer to them.
  std::size_t addBytes(std::string bytes);
  void addStep(Step step);

  const std::vector<Step>& getSteps() const { return steps_; }
  const std::string& getBytes(std::size_t index) const { return bytes_.at(index); }

  // Throws std::runtime_error "<where>: no lidar sensor has the unique id <id>" at the first
  // result of a sensor not in `uniqueIds`.
  void checkSensors(const std::set<std::int32_t>& uniqueIds) const;

 private:
  std::vector<std::string> bytes_;
  std::vector<Step> steps_;
};

}  // namespace lidarhost
