#include "lidar/LidarSensorOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovix/CompareTestReport.h"
#include "scannersensor/ScannerSensorReplay.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;
using Kind = replay::CompareTestReport::Kind;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

ovixio::OvixIOParameters parametersOf(const std::vector<double>& values) {
  ovixio::OvixIOParameters parameters;
  for (double value : values) parameters.addValue(value);
  return parameters;
}

TEST(LidarSensorOutput, RegistersItsSensorsResultInterface) {
  const struct {
    std::vector<double> parameters;
    const char* key;
    std::int32_t maxRecords;
  } rows[] = {
      {{7, 3}, "sensorResult:uniqueID=7", 3},
      {{7.9, 3.9}, "sensorResult:uniqueID=7", 3},
      {{-2.5, 0}, "sensorResult:uniqueID=-2", 0},
      {{12, 20000, 99}, "sensorResult:uniqueID=12", 20000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    test_support::ResultHost host({7, -2, 12});
    LidarSensorOutput output("Lidar_1");
    output.setDataProvider(&host.provider());
    output.initializeRuntime(parametersOf(row.parameters), "");
    EXPECT_EQ(output.getMaxRecords(), row.maxRecords);
    ASSERT_EQ(output.getDataInterfaceIndex(), 0);
    pb::ScannerSensorResult read;
    ASSERT_TRUE(read.ParseFromString(output.readFromDataInterface(0)));
    EXPECT_EQ("sensorResult:uniqueID=" + std::to_string(read.uniqueid()), row.key);
    // Read-only: the IO cannot change the results.
    EXPECT_THROW(output.writeToDataInterface(0, ""), std::runtime_error);
  }
}

TEST(LidarSensorOutput, RefusesBadParametersAndRegistersNothing) {
  const struct {
    const char* name;
    std::vector<double> parameters;
    const char* message;  // null: any text
  } rows[] = {
      {"none", {}, "Invalid number of parameters given."},
      {"one", {7}, "Invalid number of parameters given."},
      {"NaN id",
       {kNaN, 3},
       "Invalid parameter value: unique id nan is not a finite number in the int32 range."},
      {"infinite count",
       {7, kInf},
       "Invalid parameter value: record count inf is not a finite number in the int32 range."},
      {"count beyond int32",
       {7, 4294967295.0},
       "Invalid parameter value: record count 4294967295 is not a finite number in the int32 "
       "range."},
      {"id beyond int32", {-2147483649.0, 3}, nullptr},
      {"negative count", {7, -1}, "Invalid parameter value: record count -1 is negative."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::ResultHost host({7});
    LidarSensorOutput output("Lidar_1");
    output.setDataProvider(&host.provider());
    try {
      output.initializeRuntime(parametersOf(row.parameters), "");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      if (row.message != nullptr) {
        EXPECT_STREQ(error.what(), row.message);
      }
    }
    EXPECT_EQ(output.getDataInterfaceCount(), 0u);
    EXPECT_EQ(output.getMaxRecords(), 0);
    EXPECT_EQ(output.getDataInterfaceIndex(), -1);
  }
}

TEST(LidarSensorOutput, NamesItsClass) {
  LidarSensorOutput output("Lidar_1");
  EXPECT_EQ(output.getClassName(), "LidarSensorOutput");
  EXPECT_EQ(output.getUniqueName(), "Lidar_1");
  EXPECT_EQ(output.getPriority(), 30);
}

// The run-time road as the host drives it: a result model of three lidars, each step's results
// written by the host, and the second lidar's unit (its output IO inside the replay decorator).
class LidarRunTest : public ::testing::Test {
 protected:
  static constexpr int kIds[] = {11, 12, 13};
  static constexpr int kRecords = 6;

  void SetUp() override {
    auto output = std::make_unique<LidarSensorOutput>("Lidar_12");
    output->setDataProvider(&host.provider());
    unit = std::make_unique<replay::ScannerSensorReplay>(std::move(output));
    unit->initializeRuntime(parametersOf({12, kRecords}), "");
  }

  // Step `step` of the run: sensor i sees i + 1 beams of two objects; the 12's timestamp is the
  // step number.
  void publishStep(int step, double rangeChange = 0.0) {
    for (int i = 0; i < 3; ++i) {
      pb::ScannerSensorResult result =
          test_support::makeResult(kIds[i], std::vector<int>(static_cast<std::size_t>(i + 1), 2),
                                   kIds[i] == 12 ? step : 100 + i);
      for (pb::BeamResult& beam : *result.mutable_beamresult()) {
        beam.set_beamid(100 * kIds[i] + beam.beamid());
      }
      if (kIds[i] == 12) {
        pb::ObjectResult* first = result.mutable_beamresult(0)->mutable_objectresult(0);
        first->set_range(first->range() + rangeChange + step);
      }
      host.publish(kIds[i], result);
    }
  }

  // Runs three steps; in step 1 the first record's Range is changed by `rangeChange`.
  void run(double rangeChange) {
    for (int step = 0; step < 3; ++step) {
      publishStep(step, step == 1 ? rangeChange : 0.0);
      unit->update(ports);
    }
    unit->finalize();
  }

  // Records an unchanged run, then compares a run with `rangeChange` against it.
  void compareWithRecording(double rangeChange) {
    unit->initializeCompareTest(dir.file("run.txt"), false, &report);
    run(0.0);
    unit->initializeCompareTest(dir.file("run.txt"), true, &report);
    run(rangeChange);
  }

  test_support::ResultHost host{{11, 12, 13}};
  std::unique_ptr<replay::ScannerSensorReplay> unit;
  Record records[kRecords] = {};
  std::vector<void*> ports{records};
  test_support::TempDir dir;
  replay::CompareTestReport report;
};

TEST_F(LidarRunTest, AUnitReadsOnlyItsOwnSensorsResults) {
  publishStep(4);
  unit->update(ports);
  for (int i = 0; i < 4; ++i) {  // sensor 12: two beams of two objects
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].Valid, 1);
    EXPECT_EQ(records[i].ActiveBeamID, 1200u + static_cast<unsigned>(i / 2));
    EXPECT_EQ(records[i].Timestamp, 4.0);
  }
  EXPECT_EQ(records[4].Valid, 0);
  EXPECT_EQ(records[5].Valid, 0);
}

TEST_F(LidarRunTest, ComparingTheRecordedRunFindsNoMismatch) {
  compareWithRecording(0.0);
  EXPECT_TRUE(report.passed()) << report.toString();
  EXPECT_EQ(report.getComparedValueCount(), 3u * 4u * 16u);
}

TEST_F(LidarRunTest, AChangedRangeBeyondToleranceIsTheOneMismatch) {
  compareWithRecording(0.5);

  ASSERT_EQ(report.getMismatches().size(), 1u) << report.toString();
  const auto& mismatch = report.getMismatches().front();
  EXPECT_EQ(mismatch.kind, Kind::kValueDiffers);
  EXPECT_EQ(mismatch.timeStamp, 1);
  EXPECT_EQ(mismatch.name, "Out[0].Range");
  EXPECT_DOUBLE_EQ(mismatch.actual - mismatch.recorded, 0.5);
}

TEST_F(LidarRunTest, AChangeWithinToleranceIsNoMismatch) {
  // The changed Range is about 11 m: it may move by 0.00011 (0.001 %) and by 0.001.
  compareWithRecording(0.00005);
  EXPECT_TRUE(report.passed()) << report.toString();
}

}  // namespace
