#include "scannersensor/ScannerSensorReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovix/CompareTestFileIO.h"
#include "ovix/CompareTestReport.h"
#include "scannersensor/ScannerSensorIO.h"
#include "support/TempDir.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;

// An output IO that leaves the port as the test set it.
class StillIO : public scannersensor::ScannerSensorIO {
 public:
  StillIO() : ScannerSensorIO("still") {}
  void update(const std::vector<void*>& /*ports*/) override {}
  void registerDataInterfaces(const ovixio::OvixIOParameters& /*parameters*/) override {}
};

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> result;
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

Record validRecord() {
  Record record{};
  record.Valid = 1;
  record.Timestamp = 9.0;
  record.ActiveBeamID = 3;
  record.Range = 10;
  record.DopplerVelocity = 2;
  record.Theta = 0.5;
  record.Phi = 0.25;
  record.TargetID = 4294967295u;
  record.TargetTypeID = 6;
  record.EnergyLoss = -999;
  record.Alpha = 0.125;
  record.Beta = 0.0625;
  record.DopplerVelocityTranslationX = 1;
  record.DopplerVelocityTranslationY = 2;
  record.DopplerVelocityTranslationZ = 3;
  record.DopplerVelocityRotationX = 4;
  record.DopplerVelocityRotationY = 5;
  record.DopplerVelocityRotationZ = 6;
  return record;
}

class ScannerSensorReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ovixio::OvixIOParameters parameters;
    parameters.addValue(1);
    parameters.addValue(3);
    decorator.initializeRuntime(parameters, "");
  }
  void runOneStep(const std::string& path, bool compare) {
    decorator.initializeCompareTest(path, compare, &report);
    decorator.update(ports);
    decorator.finalize();
  }

  testsupport::TempDir dir;
  replay::CompareTestReport report;
  replay::ScannerSensorReplay decorator{std::make_unique<StillIO>()};
  Record records[3] = {};
  std::vector<void*> ports{records};
};

TEST_F(ScannerSensorReplayTest, HandsOverTheSixteenFieldsOfEachValidRecord) {
  records[2] = validRecord();
  runOneStep(dir.file("run.txt"), false);
  EXPECT_EQ(lines(dir.file("run.txt")), (std::vector<std::string>{
                                            "velorin-test-data 1",
                                            "step 0",
                                            "Out[2].ActiveBeamID 3",
                                            "Out[2].Range 10",
                                            "Out[2].DopplerVelocity 2",
                                            "Out[2].Theta 0.5",
                                            "Out[2].Phi 0.25",
                                            "Out[2].TargetID 4294967295",
                                            "Out[2].TargetTypeID 6",
                                            "Out[2].EnergyLoss -999",
                                            "Out[2].Alpha 0.125",
                                            "Out[2].Beta 0.0625",
                                            "Out[2].DopplerVelocityTranslationX 1",
                                            "Out[2].DopplerVelocityTranslationY 2",
                                            "Out[2].DopplerVelocityTranslationZ 3",
                                            "Out[2].DopplerVelocityRotationX 4",
                                            "Out[2].DopplerVelocityRotationY 5",
                                            "Out[2].DopplerVelocityRotationZ 6",
                                        }));
}

TEST_F(ScannerSensorReplayTest, ClearedRecordsGiveOnlyTheTimeStamp) {
  runOneStep(dir.file("run.txt"), false);
  EXPECT_EQ(lines(dir.file("run.txt")),
            (std::vector<std::string>{"velorin-test-data 1", "step 0"}));
}

TEST_F(ScannerSensorReplayTest, ComparesEachFieldWithItsOwnTolerances) {
  records[0] = validRecord();
  runOneStep(dir.file("run.txt"), false);

  // Within the field's tolerances: DopplerVelocity by 0.09 (absolute 0.1), Theta by 0.9
  // (absolute 1.0), EnergyLoss by 9 (relative 0.01 of 999). Beyond: Range by 0.2 (0.001 both)
  // and TargetTypeID by 1.
  records[0].DopplerVelocity += 0.09;
  records[0].Theta += 0.9;
  records[0].EnergyLoss += 9;
  records[0].Range += 0.2;
  records[0].TargetTypeID += 1;
  runOneStep(dir.file("run.txt"), true);

  ASSERT_EQ(report.getMismatches().size(), 2u) << report.toString();
  EXPECT_EQ(report.getMismatches()[0].name, "Out[0].Range");
  EXPECT_EQ(report.getMismatches()[1].name, "Out[0].TargetTypeID");
  EXPECT_EQ(report.getComparedValueCount(), 16u);
}

TEST_F(ScannerSensorReplayTest, RecordCountFromTheParameters) {
  const struct {
    double value;
    std::int32_t expected;
  } accepted[] = {{5.7, 5}, {3, 3}, {-0.5, 0}, {2147483647.0, 2147483647}};
  for (const auto& row : accepted) {
    SCOPED_TRACE(row.value);
    ovixio::OvixIOParameters parameters;
    parameters.addValue(1);
    parameters.addValue(row.value);
    decorator.initializeReplayParameters(parameters);
    EXPECT_EQ(decorator.getRecordCount(), row.expected);
  }
  const double refused[] = {-1,
                            -2147483648.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            2147483648.0,
                            -2147483649.0};
  for (double value : refused) {
    SCOPED_TRACE(value);
    ovixio::OvixIOParameters parameters;
    parameters.addValue(1);
    parameters.addValue(value);
    EXPECT_THROW(decorator.initializeReplayParameters(parameters), std::runtime_error);
  }
  ovixio::OvixIOParameters negative;
  negative.addValue(1);
  negative.addValue(-1.5);
  try {
    decorator.initializeReplayParameters(negative);
    ADD_FAILURE() << "negative record count accepted";
  } catch (const std::runtime_error& error) {
    // The output IO's text for the same parameter.
    EXPECT_STREQ(error.what(), "Invalid parameter value: record count -1 is negative.");
  }
  ovixio::OvixIOParameters onlyId;
  onlyId.addValue(1);
  EXPECT_THROW(decorator.initializeReplayParameters(onlyId), std::out_of_range);
}

TEST_F(ScannerSensorReplayTest, NamesItselfOnBothSides) {
  const replay::CaptureReplay& replaySide = decorator;
  const ovixio::IOvixIO& ioSide = decorator;
  EXPECT_EQ(replaySide.getClassName(), "ScannerSensorReplay");
  EXPECT_EQ(ioSide.getClassName(), "ScannerSensorReplay");
  EXPECT_EQ(ioSide.getUniqueName(), "still");
}

TEST_F(ScannerSensorReplayTest, WithoutCompareTestNothingIsHandedOver) {
  records[0] = validRecord();
  decorator.compareRecords(ports, true);
  decorator.compareRecords({}, false);  // the port is not even looked at
  EXPECT_EQ(decorator.getReplayContext(), nullptr);
}

TEST_F(ScannerSensorReplayTest, RefusesAPortListWithoutFirstBlock) {
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  EXPECT_THROW(decorator.compareRecords({}, false), std::runtime_error);
  EXPECT_THROW(decorator.compareRecords({nullptr}, false), std::runtime_error);
}

}  // namespace
