#include "scannersensor/ScannerSensorTAReplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovix/CompareTestReport.h"
#include "support/TempDir.h"
#include "support/TestAutomationRecord.h"
#include "velorin/ScannerSensorTA.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;

// An input IO that keeps a copy of the record each step hands it.
class SeeingIO : public ovixio::OvixIO {
 public:
  explicit SeeingIO(Record* seen) : OvixIO("seeing"), seen_(seen) {}
  Priority getPriority() const override { return 0; }
  void update(const std::vector<void*>& ports) override {
    std::memcpy(seen_, ports.front(), sizeof *seen_);
  }
  void finalize() override {}
  void serialize(std::string& /*state*/) override {}
  void registerDataInterfaces(const ovixio::OvixIOParameters& /*parameters*/) override {}

 private:
  Record* seen_;
};

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> result;
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

void writeFile(const std::string& path, const std::vector<std::string>& content) {
  std::ofstream out(path);
  for (const std::string& line : content) out << line << '\n';
}

// The 46 lines of a recorded step holding every field, with `changes` in place of the lines
// whose names they start with.
std::vector<std::string> recordedStep(const std::vector<std::string>& changes) {
  std::vector<std::string> result = {"velorin-test-data 1", "step 0"};
  const char* names[] = {"LocationX",
                         "LocationY",
                         "LocationZ",
                         "OrientationRoll",
                         "OrientationPitch",
                         "OrientationYaw",
                         "Range",
                         "NoiseAzimuthIllumination",
                         "NoiseAziIlluType",
                         "NoiseElevationIllumination",
                         "NoiseElevIlluType",
                         "NoiseAzimuthReflection",
                         "NoiseAziReflectType",
                         "NoiseElevationReflection",
                         "NoiseElevReflectType",
                         "NoiseRange",
                         "NoiseRangeType",
                         "DriftAzimuthGaussianSigma",
                         "DriftAzimuthUnidirectionalRate",
                         "DriftElevationGaussianSigma",
                         "DriftElevationUnidirectionalRate",
                         "DriftRangeGaussianSigma",
                         "DriftRangeUnidirectionalRate"};
  for (const char* name : names) {
    for (const std::string& field : {std::string(name) + "Defined", std::string(name)}) {
      std::string line = field + " 0";
      for (const std::string& change : changes) {
        if (change.rfind(field + " ", 0) == 0) line = change;
      }
      result.push_back(line);
    }
  }
  return result;
}

class ScannerSensorTAReplayTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  replay::CompareTestReport report;
  Record seen{};
  scannersensor::ScannerSensorTAReplay decorator{std::make_unique<SeeingIO>(&seen)};
  Record record{};
  std::vector<void*> ports{&record};
};

TEST_F(ScannerSensorTAReplayTest, RecordsEveryFieldInRecordOrderUnderItsName) {
  record = test_support::makeFullTARecord();
  record.LocationYDefined = 0;          // flags are handed over whatever they say ...
  record.LocationZDefined = 7;          // ... as their byte value
  record.NoiseRangeType = 4294967295u;  // a type as its unsigned value
  record.LocationX = -0.1;
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  decorator.update(ports);
  decorator.finalize();
  EXPECT_EQ(lines(dir.file("run.txt")), (std::vector<std::string>{
                                            "velorin-test-data 1",
                                            "step 0",
                                            "LocationXDefined 1",
                                            "LocationX -0.1",
                                            "LocationYDefined 0",
                                            "LocationY -0.75",
                                            "LocationZDefined 7",
                                            "LocationZ 1.25",
                                            "OrientationRollDefined 1",
                                            "OrientationRoll 45",
                                            "OrientationPitchDefined 1",
                                            "OrientationPitch -30",
                                            "OrientationYawDefined 1",
                                            "OrientationYaw 90",
                                            "RangeDefined 1",
                                            "Range 150",
                                            "NoiseAzimuthIlluminationDefined 1",
                                            "NoiseAzimuthIllumination 10",
                                            "NoiseAziIlluTypeDefined 1",
                                            "NoiseAziIlluType 0",
                                            "NoiseElevationIlluminationDefined 1",
                                            "NoiseElevationIllumination 0.5",
                                            "NoiseElevIlluTypeDefined 1",
                                            "NoiseElevIlluType 1",
                                            "NoiseAzimuthReflectionDefined 1",
                                            "NoiseAzimuthReflection 20",
                                            "NoiseAziReflectTypeDefined 1",
                                            "NoiseAziReflectType 0",
                                            "NoiseElevationReflectionDefined 1",
                                            "NoiseElevationReflection 0.25",
                                            "NoiseElevReflectTypeDefined 1",
                                            "NoiseElevReflectType 1",
                                            "NoiseRangeDefined 1",
                                            "NoiseRange 30",
                                            "NoiseRangeTypeDefined 1",
                                            "NoiseRangeType 4294967295",
                                            "DriftAzimuthGaussianSigmaDefined 1",
                                            "DriftAzimuthGaussianSigma 1",
                                            "DriftAzimuthUnidirectionalRateDefined 1",
                                            "DriftAzimuthUnidirectionalRate -2",
                                            "DriftElevationGaussianSigmaDefined 1",
                                            "DriftElevationGaussianSigma 3",
                                            "DriftElevationUnidirectionalRateDefined 1",
                                            "DriftElevationUnidirectionalRate 4",
                                            "DriftRangeGaussianSigmaDefined 1",
                                            "DriftRangeGaussianSigma 5",
                                            "DriftRangeUnidirectionalRateDefined 1",
                                            "DriftRangeUnidirectionalRate -100",
                                        }));
}

TEST_F(ScannerSensorTAReplayTest, ComparesEveryFieldWithTheTolerances) {
  record = test_support::makeFullTARecord();
  record.LocationX = 0;
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  decorator.update(ports);
  decorator.finalize();

  // At most 0.0001 % of the recorded value, and at most 0.0001 absolute.
  record.LocationX += 0.00009;       // within the absolute one, but a recorded 0 allows nothing
  record.LocationY += 0.0005;        // beyond both for -0.75
  record.OrientationYaw += 0.00005;  // within both: 90 may move by 0.00009 and by 0.0001
  record.Range += 0.00014;           // within the relative one only: 150 may move by 0.00015
  record.NoiseElevIlluType = 0;
  record.RangeDefined = 0;
  decorator.initializeCompareTest(dir.file("run.txt"), true, &report);
  decorator.update(ports);
  decorator.finalize();

  const std::vector<std::string> expected = {"LocationX", "LocationY", "RangeDefined", "Range",
                                             "NoiseElevIlluType"};
  std::vector<std::string> reported;
  for (const auto& mismatch : report.getMismatches()) reported.push_back(mismatch.name);
  EXPECT_EQ(reported, expected) << report.toString();
  EXPECT_EQ(report.getComparedValueCount(), 46u);
}

TEST_F(ScannerSensorTAReplayTest, ReplaysTheRecordBeforeTheIOSeesIt) {
  writeFile(dir.file("replay.txt"),
            recordedStep({"LocationXDefined 0.5", "LocationX 2.5", "RangeDefined nan",
                          "NoiseAziIlluTypeDefined -3", "NoiseAziIlluType 3.9", "NoiseRangeType -1",
                          "NoiseElevIlluType 4294967299.7", "NoiseElevReflectType -0.9",
                          "DriftRangeGaussianSigma -7.25"}));
  std::memset(&record, 0xAB, sizeof record);  // padding keeps whatever it holds
  decorator.initializeReplay(dir.file("replay.txt"));
  decorator.update(ports);

  EXPECT_EQ(seen.LocationXDefined, 1);
  EXPECT_EQ(seen.LocationX, 2.5);
  EXPECT_EQ(seen.RangeDefined, 1);  // NaN is not 0
  EXPECT_EQ(seen.NoiseAziIlluTypeDefined, 1);
  EXPECT_EQ(seen.NoiseAziIlluType, 3u);
  EXPECT_EQ(seen.NoiseRangeType, 4294967295u);
  EXPECT_EQ(seen.NoiseElevIlluType, 3u);  // the low 32 bits of 4294967299
  EXPECT_EQ(seen.NoiseElevReflectType, 0u);
  EXPECT_EQ(seen.DriftRangeGaussianSigma, -7.25);
  EXPECT_EQ(seen.LocationYDefined, 0);
  EXPECT_EQ(seen.OrientationYaw, 0.0);
  EXPECT_EQ(seen.Padding0[0], 0xAB);
  EXPECT_EQ(std::memcmp(&seen, &record, sizeof record), 0);
}

TEST_F(ScannerSensorTAReplayTest, RefusesAReplayedTypeThatNoInt64HoldsAndKeepsTheRecord) {
  const char* refused[] = {"nan", "inf", "-inf", "9223372036854775808", "-1e19"};
  for (const char* value : refused) {
    SCOPED_TRACE(value);
    writeFile(dir.file("replay.txt"),
              recordedStep({"LocationX 2.5", std::string("NoiseRangeType ") + value}));
    record = test_support::makeFullTARecord();
    const Record before = record;
    decorator.initializeReplay(dir.file("replay.txt"));
    try {
      decorator.update(ports);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Invalid recorded value: NoiseRangeType ", 0), 0u)
          << error.what();
    }
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
  }
  // The smallest int64 is still one.
  writeFile(dir.file("replay.txt"), recordedStep({"NoiseRangeType -9223372036854775808"}));
  decorator.initializeReplay(dir.file("replay.txt"));
  decorator.update(ports);
  EXPECT_EQ(record.NoiseRangeType, 0u);
}

TEST_F(ScannerSensorTAReplayTest, AValueMissingFromTheFileFailsTheReplay) {
  std::vector<std::string> content = recordedStep({});
  content.pop_back();  // no DriftRangeUnidirectionalRate
  writeFile(dir.file("replay.txt"), content);
  decorator.initializeReplay(dir.file("replay.txt"));
  record.LocationX = 4;
  EXPECT_THROW(decorator.update(ports), std::runtime_error);
  EXPECT_EQ(record.LocationX, 4);
}

TEST_F(ScannerSensorTAReplayTest, WithoutCompareTestTheRecordIsOnlyPassedOn) {
  record = test_support::makeFullTARecord();
  decorator.update(ports);
  EXPECT_EQ(std::memcmp(&seen, &record, sizeof record), 0);
  decorator.captureInputs({});  // the port is not even looked at
  decorator.replayInputs({});
}

TEST_F(ScannerSensorTAReplayTest, RefusesAPortListWithoutFirstBlock) {
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  EXPECT_THROW(decorator.captureInputs({}), std::runtime_error);
  EXPECT_THROW(decorator.captureInputs({nullptr}), std::runtime_error);
  decorator.finalize();
  decorator.initializeReplay(dir.file("run.txt"));
  EXPECT_THROW(decorator.replayInputs({nullptr}), std::runtime_error);
}

TEST_F(ScannerSensorTAReplayTest, NamesItselfOnBothSidesAndServesInputs) {
  const replay::CaptureReplay& replaySide = decorator;
  const ovixio::IOvixIO& ioSide = decorator;
  EXPECT_EQ(replaySide.getClassName(), "ScannerSensorTAReplay");
  EXPECT_EQ(ioSide.getClassName(), "ScannerSensorTAReplay");
  EXPECT_EQ(ioSide.getUniqueName(), "seeing");
  EXPECT_EQ(decorator.getPortDirection(), replay::CaptureReplayDecorator::PortDirection::kInputs);
}

}  // namespace
