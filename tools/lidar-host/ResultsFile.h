#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scannersensor.pb.h"

namespace lidarhost {

// The scanner results a run hands its sensors, step by step, each kept both parsed and as its
// encoding (the serialized pb::ScannerSensorResult, made once when the result is added), so that
// a step publishes them into the data provider without parsing, copying or serializing.
//
// The file (lidarhost.ResultsFile in protobuf text format) holds per step a time in milliseconds
// and the results of some or all sensors, each found by its uniqueID.
class ResultsFile {
 public:
  struct Result {
    std::int32_t uniqueId;
    // The parsed result; a HostRun's step swaps it into the data provider, so that it then
    // holds what it replaced there.
    pb::ScannerSensorResult message;
    std::shared_ptr<const std::string> encoding;  // of `message` as added
    std::string where;                            // "<file>:<line>:<column>", for messages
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

  // A result of the sensor message.uniqueid() with its encoding made now.
  static Result makeResult(pb::ScannerSensorResult message, std::string where = {});
  // For runs made up in memory.
  void addStep(Step step);

  const std::vector<Step>& getSteps() const { return steps_; }
  // Step `index` (std::out_of_range past the last), for a run to take its results from.
  Step& mutableStep(std::size_t index) { return steps_.at(index); }

  // Throws std::runtime_error "<where>: no lidar sensor has the unique id <id>" at the first
  // result of a sensor not in `uniqueIds`.
  void checkSensors(const std::set<std::int32_t>& uniqueIds) const;

 private:
  std::vector<Step> steps_;
};

}  // namespace lidarhost
