#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "velorin/ScannerSensorTA.h"

namespace lidarhost {

namespace schema {
class TestAutomationInput;
}

// The inputs of a run's test-automation units: per step time and sensor, one
// VELORIN_SCANNERSENSOR_TA record. The file (lidarhost.TestAutomationFile in protobuf text
// format) gives each input as the record's values by name; a value that is present is set with
// its Defined flag, all others stay 0.
class TestAutomationFile {
 public:
  struct Input {
    std::int32_t uniqueId;
    VELORIN_SCANNERSENSOR_TA record;
    std::vector<std::pair<std::string, double>> values;  // the values given, in record order
    std::string where;                                   // "<file>:<line>:<column>"
  };

  TestAutomationFile() = default;

  // Reads a test-automation file. Throws std::runtime_error naming the file, line and column: a
  // file that does not parse, a step without a time or with the time of a step before, an input
  // without a uniqueID, a sensor given twice in one step.
  static TestAutomationFile read(const std::string& path);

  // The record an input gives.
  static VELORIN_SCANNERSENSOR_TA toRecord(const schema::TestAutomationInput& input);

  // The sensors that have inputs, in ascending order.
  std::set<std::int32_t> getSensorIds() const;
  // The input of the sensor in the step of that time, or null.
  const Input* find(std::int64_t time, std::int32_t uniqueId) const;

  // Throws std::runtime_error naming the input at the first input of a sensor not in
  // `uniqueIds`, or of a step whose time is not in `stepTimes`. With `runEndsEarly` (the run
  // stops before the results file ends) inputs after the last of `stepTimes` are not checked.
  void check(const std::set<std::int32_t>& uniqueIds, const std::set<std::int64_t>& stepTimes,
             bool runEndsEarly = false) const;

 private:
  std::map<std::int64_t, std::vector<Input>> steps_;
};

}  // namespace lidarhost
