/*
 * Tests how the test-automation unit of one lidar applies a record of inputs to the matching
 * sensor in a lidar model. The fixture puts a model into a data provider, hands that provider to
 * the IO, wraps the IO in the replay decorator and initializes it. After that, step() fills the
 * port record and runs one update, and the tests read the result back from the provider. Expected
 * models are edited copies, so an unwanted change shows as well as a missing one. The second
 * fixture sends three fixed steps through the same unit to record, compare and replay its inputs
 * by way of a file.
 */
#include "lidar/LidarTestAutomation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "lidar/LidarNames.h"
#include "ovix/CompareTestReport.h"
#include "ovix/DataProvider.h"
#include "scannersensor/ScannerSensorTAReplay.h"
#include "support/MessageEquality.h"
#include "support/TempDir.h"
#include "support/TestAutomationRecord.h"
#include "velorin/ScannerSensorTA.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;
using Kind = replay::CompareTestReport::Kind;
using test_support::expectEqualMessages;
// NaN compares false with both ends of a range, so a check that asks for "below the minimum or
// above the maximum" does not catch it. The refused rows feed it to a range, a location and a
// noise.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The name under which the tests store the model. NamesTheLidarDataModel checks that the IO asks
// for the same name.
const std::string kModel = "ovix/lidarmodel";

// The run-time road of a test-automation unit as the host drives it: a lidar model of lidars
// 21, 22 and 23 in the run's data provider, and the unit of lidar 22 (its IO inside the replay
// decorator), started with the unit's parameters {22}.
class LidarTestAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto model = std::make_unique<pb::LidarModel>();
    // Lidar 22 sits in the middle, so a unit that picked the first or last entry, or wrote to a
    // neighbour, would not match the expected model.
    for (int id : {21, 22, 23}) {
      pb::LidarSensor* lidar = model->add_sensor();
      lidar->set_atmospherictransmittanceperc(90);
      pb::SensorBase* base = lidar->mutable_scannersensor()->mutable_sensorbase();
      base->set_uniqueid(id);
      base->set_name("Lidar_" + std::to_string(id));
      // The id doubles as the beam count, which gives the lidars different values (21, 22, 23) in
      // a field that a step has to leave alone.
      lidar->mutable_scannersensor()->set_beamcounthorizontal(id);
    }
    // Lidar 22 has a pose, a multiplicative reflection noise and a range drift type already.
    pb::ScannerSensor& sensor = *model->mutable_sensor(1)->mutable_scannersensor();
    pb::Pose& pose = *sensor.mutable_sensorbase()->mutable_relativepose();
    pose.mutable_position()->set_x(1);
    pose.mutable_position()->set_y(2);
    pose.mutable_position()->set_z(3);
    pose.mutable_orientation()->set_yaw(0.3);
    sensor.mutable_noiseazimuthreflection()->set_type(
        pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
    sensor.mutable_noiseazimuthreflection()->set_sigma(0.3);
    sensor.mutable_driftrange()->set_type(pb::driftTypeGaussian);
    // The provider takes over the model here, so `model` is empty afterwards and the tests reach
    // the data through the provider.
    provider.addDataObject(kModel, std::move(model));

    auto io = std::make_unique<sensors::LidarTestAutomation>("Lidar_22_TA");
    // The IO gets a plain pointer, so the fixture keeps ownership of the provider. The call has to
    // come before the move below, which leaves `io` empty.
    io->setDataProvider(&provider);
    unit = std::make_unique<scannersensor::ScannerSensorTAReplay>(std::move(io));
    ovixio::OvixIOParameters parameters;
    // The parameter is the unique id of the lidar, not its place in the list: 22 is at index 1.
    parameters.addValue(22);
    unit->initializeRuntime(parameters, "");
  }

  const pb::LidarModel& model() const {
    return dynamic_cast<const pb::LidarModel&>(provider.getDataObject(kModel));
  }
  // Index 1 is lidar 22 only while the list is as SetUp built it. A test that removes or reorders
  // sensors has to go through model() instead.
  const pb::ScannerSensor& stored() const { return model().sensor(1).scannersensor(); }
  std::string modelBytes() const { return model().SerializeAsString(); }

  // One step with the port holding `input`.
  void step(const Record& input) {
    // Assigned in place because `ports` holds the address of this member. In a replay the unit
    // fills the same record during update(), so a test can read the replayed inputs from it
    // afterwards.
    record = input;
    unit->update(ports);
  }

  // Declared before `unit` and therefore destroyed after it, which keeps the pointer held by the
  // IO valid for the unit's whole life.
  ovixio::DataProvider provider;
  std::unique_ptr<scannersensor::ScannerSensorTAReplay> unit;
  Record record{};
  std::vector<void*> ports{&record};
};

TEST_F(LidarTestAutomationTest, AnEnabledPoseRangeNoiseAndDriftReachTheSensor) {
  pb::LidarModel expected = model();
  pb::ScannerSensor& sensor = *expected.mutable_sensor(1)->mutable_scannersensor();
  pb::Pose& pose = *sensor.mutable_sensorbase()->mutable_relativepose();
  pose.mutable_position()->set_x(2.5);
  pose.mutable_position()->set_y(-0.75);
  pose.mutable_position()->set_z(1.25);
  // Angles are stored in radians: these three are 45, -30 and 90 degrees. The new yaw replaces the
  // 0.3 from SetUp and is not added to it.
  pose.mutable_orientation()->set_roll(0.7853981633974483);
  pose.mutable_orientation()->set_pitch(-0.5235987755982988);
  pose.mutable_orientation()->set_yaw(1.5707963267948966);
  sensor.mutable_defaultbeaminfo()->set_range(150);
  // Additive sigmas appear here in radians (0.1745 is 10 degrees), while multiplicative ones are
  // plain factors such as 0.5. The azimuth reflection noise was multiplicative in SetUp, so its
  // type has to change along with its sigma.
  const struct {
    pb::ScannerSensor_NoiseInfo* noise;
    bool multiplicative;
    double sigma;
  } noises[] = {
      {sensor.mutable_noiseazimuthillumination(), false, 0.17453292519943295},
      {sensor.mutable_noiseelevationillumination(), true, 0.5},
      {sensor.mutable_noiseazimuthreflection(), false, 0.3490658503988659},
      {sensor.mutable_noiseelevationreflection(), true, 0.25},
      {sensor.mutable_noiserangereflection(), false, 0.5235987755982988},
  };
  for (const auto& noise : noises) {
    noise.noise->set_type(noise.multiplicative
                              ? pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative
                              : pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
    noise.noise->set_sigma(noise.sigma);
  }
  // The drifts get a sigma and a rate but no type. The last rate, -1.745 for the range, is -100
  // degrees in radians, the lower end of the span named in the refusal message for drift rates.
  sensor.mutable_driftazimuth()->set_sigma(0.017453292519943295);
  sensor.mutable_driftazimuth()->set_driftrate(-0.03490658503988659);
  sensor.mutable_driftelevation()->set_sigma(0.05235987755982988);
  sensor.mutable_driftelevation()->set_driftrate(0.06981317007977318);
  sensor.mutable_driftrange()->set_sigma(0.08726646259971647);
  sensor.mutable_driftrange()->set_driftrate(-1.7453292519943295);

  step(test_support::makeFullTARecord());

  // Exactly these changes, only in lidar 22; the drift type is kept.
  expectEqualMessages(model(), expected);
}

// In protobuf a sub-message that is present but empty differs from an absent one. The mutable_
// calls create such empty messages in the expected model, because a step leaves them behind even
// when it applies no value. The default beam info is the exception and stays absent.
TEST_F(LidarTestAutomationTest, EveryFlagZeroStillWritesTheSubMessagesBack) {
  pb::LidarModel expected = model();
  pb::ScannerSensor& sensor = *expected.mutable_sensor(1)->mutable_scannersensor();
  // SetUp has already created this orientation, so the call changes nothing; the lines below add
  // the noises and drifts that SetUp left out.
  sensor.mutable_sensorbase()->mutable_relativepose()->mutable_orientation();
  sensor.mutable_noiseazimuthillumination();
  sensor.mutable_noiseelevationillumination();
  sensor.mutable_noiseelevationreflection();
  sensor.mutable_noiserangereflection();
  sensor.mutable_driftazimuth();
  sensor.mutable_driftelevation();

  // Values whose flags are 0 are not applied.
  for (const Record& flagsOff :
       {Record{}, test_support::withFlagsCleared(test_support::makeFullTARecord())}) {
    step(flagsOff);
    expectEqualMessages(model(), expected);
    EXPECT_FALSE(stored().has_defaultbeaminfo());
  }
}

TEST_F(LidarTestAutomationTest, ARefusedValueFailsTheStepAndChangesNothing) {
  // Each row spoils one field of a valid record, so the exact message shows which check refused
  // it. The roll of -1.7e308 is itself a finite double, but multiplying it by pi on the way to
  // radians exceeds the largest double, about 1.8e308.
  const struct {
    const char* name;
    std::function<void(Record&)> change;
    const char* message;
  } rows[] = {
      {"range below", [](Record& r) { r.Range = 0.009; },
       "Invalid input value: Range can not be set to 0.009. It should be between 0.01 and 1000.\n"},
      {"NaN range", [](Record& r) { r.Range = kNaN; },
       "Invalid input value: Range can not be set to nan. It should be between 0.01 and 1000.\n"},
      {"NaN location", [](Record& r) { r.LocationZ = kNaN; },
       "Invalid input value: LocationZ can not be set to nan.\n"},
      {"infinite orientation", [](Record& r) { r.OrientationPitch = -kInf; },
       "Invalid input value: OrientationPitch can not be set to -inf.\n"},
      {"orientation whose radians overflow", [](Record& r) { r.OrientationRoll = -1.7e308; },
       "Invalid input value: OrientationRoll can not be set to -1.7e+308.\n"},
      {"noise type", [](Record& r) { r.NoiseRangeType = 2; },
       "Invalid input value: Noise type can not be set to 2.\n"},
      {"NaN noise", [](Record& r) { r.NoiseElevationReflection = kNaN; },
       "Invalid input value: Noise input can not be set to nan. It should be between 0 and "
       "360.\n"},
      {"drift rate", [](Record& r) { r.DriftRangeUnidirectionalRate = -100.5; },
       "Invalid input value: Drift rate can not be set to -100.5. It should be between -100 and "
       "100.\n"},
      {"infinite drift sigma", [](Record& r) { r.DriftElevationGaussianSigma = kInf; },
       "Invalid input value: Drift sigma can not be set to inf. It should be between 0 and "
       "100.\n"},
  };
  // The serialized bytes cover the whole model, so a partial write to any of the three lidars
  // would show.
  const std::string before = modelBytes();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Record input = test_support::makeFullTARecord();  // the values before the bad one are fine
    row.change(input);
    // Caught by hand because EXPECT_THROW would check the type alone, and here the text matters
    // down to its closing newline.
    try {
      step(input);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
    EXPECT_EQ(modelBytes(), before);
  }

  // What the failed steps applied before failing is not written by a later step.
  Record onlyY{};
  // If a copy from a failed step were reused, x would be the 2.5 of the full record and its range
  // would appear. Instead x is still the 1 from SetUp.
  onlyY.LocationYDefined = 1;
  onlyY.LocationY = 8;
  step(onlyY);
  EXPECT_EQ(stored().sensorbase().relativepose().position().x(), 1);
  EXPECT_EQ(stored().sensorbase().relativepose().position().y(), 8);
  EXPECT_FALSE(stored().has_defaultbeaminfo());
}

TEST_F(LidarTestAutomationTest, EachStepStartsFromTheStoredSensor) {
  Record input{};
  input.LocationXDefined = 1;
  input.LocationX = 5;
  step(input);

  // The host changes the sensor between steps; the next step keeps that change.
  auto& changed = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kModel));
  changed.mutable_sensor(1)->mutable_scannersensor()->set_beamcounthorizontal(64);
  step(Record{});
  EXPECT_EQ(stored().beamcounthorizontal(), 64);
  EXPECT_EQ(stored().sensorbase().relativepose().position().x(), 5);

  // A read that fails (the sensor is gone) fails the step and writes nothing ...
  auto& emptied = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kModel));
  // Copied before the deletion, which destroys the element in the list.
  pb::LidarSensor removed = emptied.sensor(1);
  // This leaves lidars 21 and 23, so the search for id 22 has no match.
  emptied.mutable_sensor()->DeleteSubrange(1, 1);
  const std::string before = modelBytes();
  EXPECT_THROW(step(input), std::runtime_error);
  EXPECT_EQ(modelBytes(), before);

  // ... and nothing of the old copy comes back when the sensor does, now last in the list.
  removed.mutable_scannersensor()->set_beamcounthorizontal(16);
  *dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kModel)).add_sensor() = removed;
  // The unit has to find id 22 again, now at index 2. A write to the remembered index 1 would land
  // in lidar 23, and a stale copy would bring back 64 beams in place of 16.
  step(Record{});
  EXPECT_EQ(model().sensor(2).scannersensor().beamcounthorizontal(), 16);
  EXPECT_EQ(model().sensor(1).scannersensor().sensorbase().uniqueid(), 23);
}

TEST_F(LidarTestAutomationTest, NamesTheLidarDataModel) {
  const sensors::LidarTestAutomation io("Lidar_1_TA");
  EXPECT_EQ(io.getDataModelName(), lidar::getLidarModelName());
  EXPECT_EQ(io.getDataModelName(), "ovix/lidarmodel");
  EXPECT_EQ(io.getClassName(), "LidarTestAutomation");
  EXPECT_EQ(unit->getDecoratedObject().getClassName(), "LidarTestAutomation");
  EXPECT_EQ(unit->getPriority(), 0);
}

// Three steps of inputs; in step 1 the range is moved by `rangeChange`.
class LidarTestAutomationRunTest : public LidarTestAutomationTest {
 protected:
  // Step 1, for example, has range 101, x 1 and noise type 1 (multiplicative); steps 0 and 2 have
  // type 0 (additive).
  static Record inputOf(int step) {
    Record input = test_support::makeFullTARecord();
    input.Range = 100 + step;
    input.LocationX = step;
    input.NoiseRangeType = static_cast<std::uint32_t>(step % 2);
    return input;
  }
  void run(double rangeChange) {
    for (int i = 0; i < 3; ++i) {
      Record input = inputOf(i);
      if (i == 1) input.Range += rangeChange;
      step(input);
    }
    // Ends the run, so that the same unit can be initialized again for the next one.
    unit->finalize();
  }
  // The flag decides the direction: false writes the inputs to the file, true checks against them.
  // The recording therefore has to come first.
  void compareWithRecording(double rangeChange) {
    unit->initializeCompareTest(dir.file("run.txt"), false, &report);
    run(0.0);
    unit->initializeCompareTest(dir.file("run.txt"), true, &report);
    run(rangeChange);
  }

  test_support::TempDir dir;
  replay::CompareTestReport report;
};

TEST_F(LidarTestAutomationRunTest, ComparingTheRecordedRunFindsNoMismatch) {
  compareWithRecording(0.0);
  EXPECT_TRUE(report.passed()) << report.toString();
  // Three steps of 46 values make 138. The count also rules out a pass in which nothing was
  // compared.
  EXPECT_EQ(report.getComparedValueCount(), 3u * 46u);
}

TEST_F(LidarTestAutomationRunTest, AChangedRangeBeyondToleranceIsTheOneMismatch) {
  compareWithRecording(0.5);
  ASSERT_EQ(report.getMismatches().size(), 1u) << report.toString();
  const auto& mismatch = report.getMismatches().front();
  EXPECT_EQ(mismatch.kind, Kind::kValueDiffers);
  EXPECT_EQ(mismatch.timeStamp, 1);
  EXPECT_EQ(mismatch.name, "Range");
  // Step 1 recorded 100 + 1; the compared run adds 0.5 to it.
  EXPECT_EQ(mismatch.recorded, 101);
  EXPECT_EQ(mismatch.actual, 101.5);
  // The compared run still drove the sensor with its own inputs.
  EXPECT_EQ(stored().defaultbeaminfo().range(), 102);
}

TEST_F(LidarTestAutomationRunTest, AChangeWithinToleranceIsNoMismatch) {
  // The compared run sends 101.00009 in step 1 against the recorded 101.
  compareWithRecording(0.00009);
  EXPECT_TRUE(report.passed()) << report.toString();
}

TEST_F(LidarTestAutomationRunTest, ReplayedInputsFillTheRecordAndDriveTheSensor) {
  unit->initializeCompareTest(dir.file("run.txt"), false, &report);
  run(0.0);
  // Another sensor state to start from, so that the replay visibly drives it.
  dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kModel))
      .mutable_sensor(1)
      ->mutable_scannersensor()
      ->clear_defaultbeaminfo();

  unit->initializeReplay(dir.file("run.txt"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    step(Record{});  // the host leaves the port empty
    const Record expected = inputOf(i);
    // Compares whole records byte by byte, so a field the replay skipped would show, and so would
    // a number that lost digits on its way through the file.
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    EXPECT_EQ(stored().defaultbeaminfo().range(), 100 + i);
    EXPECT_EQ(stored().sensorbase().relativepose().position().x(), i);
    EXPECT_EQ(stored().noiserangereflection().type(),
              i % 2 == 0 ? pb::ScannerSensor_NoiseInfo::noiseTypeAdditive
                         : pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
  }
}

}  // namespace
