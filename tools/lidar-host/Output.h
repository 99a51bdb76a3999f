#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ExperimentSetup.h"
#include "HostRun.h"
#include "TableText.h"
#include "velorin/ScannerSensorMessage.h"

namespace google::protobuf {
class Message;
}

namespace lidarhost {

class TestAutomationFile;

// What the host prints: tables for people, or with `json` one lidarhost.schema.OutputLine per
// line as JSON (the schema describes the form).
class Output {
 public:
  // `out` is not owned; `destination` names it in messages. `verbose` prints every field of a
  // detection record.
  Output(std::FILE* out, bool json, bool verbose, std::string destination = "the standard output");

  void sensors(const std::vector<LidarSensorInfo>& sensors);
  void modules(const std::vector<ModuleInfo>& modules);
  // The valid detection records of every lidar after the run's step `index`, and how many.
  std::size_t detections(const HostRun& run, std::size_t index);
  // The inputs the test-automation units took in step `index`, with the settings they left.
  void testAutomation(const HostRun& run, std::size_t index, const TestAutomationFile& inputs);
  void mismatches(const std::vector<UnitMismatch>& mismatches);
  void compareSummary(std::size_t mismatches, std::size_t comparedValues, std::size_t units);
  void runSummary(std::size_t steps, std::uint64_t records);

  // Throws std::runtime_error "cannot write <destination>: <reason>" once a write to `out` has
  // failed; `flush` first writes out what is buffered, which a command does at its end.
  void check(bool flush = false) const;
  static void check(std::FILE* out, const std::string& destination, bool flush);

  // Shortest decimal text that reads back as the same double.
  static std::string number(double value);

 private:
  void line(const google::protobuf::Message& message);
  // A detection record's line of the table, or of the verbose table with every field.
  void tableRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record);
  void verboseRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record);
  // Writes out the tables' text; throws as check() does when the write fails.
  void writeTable();

  std::FILE* out_;
  bool json_;
  bool verbose_;
  std::string destination_;
  TableText table_;  // the per-step tables' text, reused from step to step
};

}  // namespace lidarhost
