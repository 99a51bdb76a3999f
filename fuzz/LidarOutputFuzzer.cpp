// A run of a lidar unit's output IO inside its replay decorator, each step's
// result bytes taken from the input and written by the host into the result
// model. Each step's result and records must be those of one whole parse of
// the bytes. The run is made twice, recording and then comparing, and the
// compare of an identical run must pass.
//
// Input: one byte record count (0 to 31), then per step (at most 8) a flag
// byte, a two-byte length and that many result bytes. Flag bit 0 appends the
// sensor's unique id to the bytes, so that the host's write keeps finding the
// sensor's entry.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "lidar/LidarSensorOutput.h"
#include "ovix/CompareTestReport.h"
#include "scannersensor/ScannerSensorReplay.h"
#include "support/ScannerResults.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;
constexpr int kSensorId = 7;
constexpr std::size_t kMaxSteps = 8;

// Each step's result bytes.
std::vector<std::string> stepsOf(fuzzsupport::ByteReader& input) {
  std::vector<std::string> steps;
  while (!input.empty() && steps.size() < kMaxSteps) {
    const std::uint8_t flags = input.byte();
    const std::size_t length = input.value<std::uint16_t>();
    std::string bytes = input.bytes(length);
    if (flags & 1) {
      // Field 1 (uniqueID), varint: the last occurrence of a scalar field wins.
      bytes += static_cast<char>(pb::ScannerSensorResult::kUniqueIDFieldNumber << 3);
      bytes += static_cast<char>(kSensorId);
    }
    steps.push_back(std::move(bytes));
  }
  return steps;
}

bool allZero(const Record* records, std::size_t count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(records);
  for (std::size_t i = 0; i < count * sizeof(Record); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// A step's result and records must be those of one whole parse of the bytes the IO read, in
// whatever order their fields come; returns how many records hold detections.
std::size_t checkAgainstWholeParse(ovixio::DataProvider& provider, const LidarSensorOutput& io,
                                   const std::vector<Record>& port) {
  const ovixio::DataInterface reader = provider.openInterface(
      "ovix/lidarresultmodel", "sensorResult:uniqueID=" + std::to_string(kSensorId), true, false);
  pb::ScannerSensorResult whole;
  FUZZ_CHECK(whole.ParseFromString(provider.read(reader)), "a step read bytes that do not parse");
  FUZZ_CHECK(whole.SerializeAsString() == io.getResult().SerializeAsString(),
             "the result is not that of one parse of its bytes");
  const double timestamp = whole.simulationtime().timestamp();
  std::size_t i = 0;
  for (const pb::BeamResult& beam : whole.beamresult()) {
    for (const pb::ObjectResult& object : beam.objectresult()) {
      if (i == port.size()) return i;
      const Record& record = port[i];
      FUZZ_CHECK(record.Valid == 1 &&
                     record.TargetID == static_cast<std::uint32_t>(object.numericalid()) &&
                     record.ActiveBeamID == static_cast<std::uint32_t>(beam.beamid()) &&
                     std::memcmp(&record.Timestamp, &timestamp, sizeof timestamp) == 0,
                 "record " + std::to_string(i) + " is not that of its object");
      ++i;
    }
  }
  return i;
}

// One run over the steps; with a test-data file set up by `setUp`.
template <class SetUp>
void run(int records, const std::vector<std::string>& steps, SetUp setUp) {
  test_support::ResultHost host({kSensorId, kSensorId + 1});
  auto output = std::make_unique<LidarSensorOutput>("Lidar_7");
  output->setDataProvider(&host.provider());
  const LidarSensorOutput& io = *output;
  replay::ScannerSensorReplay unit(std::move(output));
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kSensorId);
  parameters.addValue(records);
  unit.initializeRuntime(parameters, "");
  setUp(unit);

  // Exactly the port's size, so that a write past its end is a sanitizer report;
  // a port of no records still hands the IO an address.
  std::vector<Record> port(static_cast<std::size_t>(records));
  std::vector<void*> ports{port.empty() ? static_cast<void*>(&port) : port.data()};
  for (const std::string& bytes : steps) {
    try {
      host.publishBytes(kSensorId, bytes);
    } catch (const std::runtime_error&) {
      // The host refuses bytes that do not parse, or an entry no longer found.
    }
    if (!port.empty()) std::memset(port.data(), 0xA5, port.size() * sizeof(Record));
    bool updated = true;
    try {
      unit.update(ports);
    } catch (const std::runtime_error&) {
      updated = false;
    }
    if (!updated) {
      FUZZ_CHECK(allZero(port.data(), port.size()), "a failed step left records behind");
      continue;
    }
    const std::size_t expected = checkAgainstWholeParse(host.provider(), io, port);
    FUZZ_CHECK(allZero(port.data() + expected, port.size() - expected),
               "records past the detections are not cleared");
  }
  unit.finalize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = fuzzsupport::silenceProtobufLog();
  (void)quiet;
  static const fuzzsupport::ScratchFile file("lidar-output.txt");
  fuzzsupport::ByteReader input(data, size);
  const int records = input.byte() % 32;
  const std::vector<std::string> steps = stepsOf(input);

  replay::CompareTestReport report;
  run(records, steps, [&](replay::ScannerSensorReplay& unit) {
    unit.initializeCompareTest(file.path(), false, &report);
  });
  run(records, steps, [&](replay::ScannerSensorReplay& unit) {
    unit.initializeCompareTest(file.path(), true, &report);
  });
  FUZZ_CHECK(report.passed(), "an identical run differs:\n" + report.toString());
  return 0;
}
