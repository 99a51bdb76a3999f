#include "scannersensor/ScannerSensor.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "support/TestExperiment.h"

namespace {

using scannersensor::pb_objects::computeEffectiveFrequency;
using scannersensor::pb_objects::ScannerSensor;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using Settings = pb::ScannerSensor;

// The smallest concrete sensor: the scanner part over settings of its own, with
// the sensor-kind hooks left empty.
class TestSensor : public ScannerSensor {
 public:
  TestSensor(Settings* settings, ovix::pb_objects::Experiment* owner)
      : ScannerSensor(settings, owner), settings_(settings) {}
  const Settings& getScannerSensor() const override { return *settings_; }
  Settings& mutableScannerSensor() override { return *settings_; }
  bool isValid() const override { return true; }
  void remove() override {}
  void attachTo(const ovix::pb_objects::WorldObject&) override {}
  std::unique_ptr<ovix::pb_objects::IAttachedToWorldObject> copyTo(
      ovix::pb_objects::WorldObject&) override {
    return nullptr;
  }
  const char* getSensorType() const override { return "TEST"; }
  const char* getSensorClassName() const override { return "TestSensor"; }
  std::unique_ptr<ovix::pb_objects::ISensor> clone() const override {
    return std::make_unique<TestSensor>(*this);
  }

 private:
  Settings* settings_;
};

TEST(ScanRules, CellSizeAndEffectiveFrequencyFollowTheScanSettings) {
  constexpr double f = 10;
  // A manner or direction left unset reads as the first value of its enum.
  const struct {
    const char* name;
    std::optional<Settings::ScanPattern> pattern;
    int manner;  // 0: not set
    int direction;
    int horizontal;
    int vertical;
    std::optional<int32_t> cellSize;  // empty: no scan cell size
    double frequency;
  } rows[] = {
      {"new lidar", Settings::scanPatternArray, 2, 1, 1, 1, 1, 10},
      {"array arraywise horizontal", Settings::scanPatternArray, 2, 1, 32, 4, 32, 4 * f},
      {"array arraywise vertical", Settings::scanPatternArray, 2, 2, 32, 4, 4, 32 * f},
      {"array beamwise", Settings::scanPatternArray, 1, 2, 3, 4, 1, 3 * f * 4},
      {"array without manner reads beamwise", Settings::scanPatternArray, 0, 1, 3, 4, 1, 120},
      {"line beamwise vertical", Settings::scanPatternLine, 1, 2, 5, 7, 1, 7 * f},
      {"line arraywise horizontal", Settings::scanPatternLine, 2, 1, 8, 1, 8, 8 * f},
      {"line without direction reads horizontal", Settings::scanPatternLine, 1, 0, 5, 7, 1, 5 * f},
      {"matrix negative count", Settings::scanPatternMatrix, 0, 0, -1, 5, -5, f},
      {"matrix", Settings::scanPatternMatrix, 0, 0, 10, 20, 200, f},
      {"matrix wraps to 0", Settings::scanPatternMatrix, 0, 0, 65536, 65536, 0, f},
      {"matrix wraps negative", Settings::scanPatternMatrix, 0, 0, 65536, 32768, INT32_MIN, f},
      {"unknown", Settings::scanPatternUnknown, 2, 1, 1, 1, {}, 1.0},
      {"never set", {}, 2, 1, 1, 1, {}, 1.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Settings settings;
    if (row.pattern) settings.set_scanpattern(*row.pattern);
    if (row.manner) settings.set_scanmanner(static_cast<Settings::ScanManner>(row.manner));
    if (row.direction) {
      settings.set_scandirection(static_cast<Settings::ScanDirection>(row.direction));
    }
    settings.set_beamcounthorizontal(row.horizontal);
    settings.set_beamcountvertical(row.vertical);
    settings.set_capturefrequency(f);
    settings.mutable_sensorbase()->set_name("Scanner_1");
    TestSensor sensor(&settings, nullptr);

    EXPECT_DOUBLE_EQ(computeEffectiveFrequency(settings), row.frequency);
    if (row.cellSize) {
      EXPECT_EQ(sensor.getScanCellSize(), *row.cellSize);
    } else {
      EXPECT_THAT([&] { sensor.getScanCellSize(); },
                  ThrowsMessage<std::runtime_error>(
                      StrEq("Cannot determine scan cell size for sensor: Scanner_1")));
    }
  }
}

TEST(ScannerSensor, WrappingMakesSensorBaseAndPosePresentAndReadingNothingElse) {
  const struct {
    const char* stored;
    const char* wrapped;
  } rows[] = {
      {"", "sensorBase { relativePose { } }"},
      {"beamCountHorizontal: 4", "sensorBase { relativePose { } } beamCountHorizontal: 4"},
      {"sensorBase { name: \"S\" }", "sensorBase { name: \"S\" relativePose { } }"},
      {"sensorBase { relativePose { position { x: 1 } } }",
       "sensorBase { relativePose { position { x: 1 } } }"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    Settings settings;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.stored, &settings));
    TestSensor sensor(&settings, nullptr);
    EXPECT_EQ(settings.ShortDebugString(), row.wrapped);
    EXPECT_TRUE(settings.has_sensorbase());
    EXPECT_TRUE(settings.sensorbase().has_relativepose());

    const TestSensor& reader = sensor;
    reader.getPose().position().x();
    reader.getPose().orientation().yaw();
    reader.getUniqueName();
    reader.getUniqueId();
    TestSensor copy(sensor);
    EXPECT_EQ(settings.ShortDebugString(), row.wrapped) << "reading or copying changed it";
  }
}

TEST(ScannerSensor, WritingThePoseCreatesOnlyWhatItWrites) {
  Settings settings;
  TestSensor sensor(&settings, nullptr);
  const TestSensor& reader = sensor;
  sensor.getPose().position().set(1, 2, 3);
  EXPECT_EQ(settings.sensorbase().relativepose().position().y(), 2);
  EXPECT_FALSE(settings.sensorbase().relativepose().has_orientation());
  EXPECT_EQ(reader.getPose().position().z(), 3);
  EXPECT_EQ(&reader.getPose(), &sensor.getPose());
}

TEST(ScannerSensor, PoseFollowsAReplacedSensorBase) {
  Settings settings;
  settings.mutable_sensorbase()->mutable_relativepose()->mutable_position()->set_x(1);
  TestSensor sensor(&settings, nullptr);
  EXPECT_EQ(std::as_const(sensor).getPose().position().x(), 1);
  // Replacing the settings frees the old sensor base and its pose; the next
  // access must reach the new ones, not the freed ones.
  Settings replacement;
  replacement.mutable_sensorbase()->mutable_relativepose()->mutable_position()->set_x(2);
  settings = replacement;
  settings.clear_sensorbase();
  settings.mutable_sensorbase()->mutable_relativepose()->mutable_position()->set_x(3);
  EXPECT_EQ(std::as_const(sensor).getPose().position().x(), 3);
  sensor.getPose().orientation().set(0, 0, 4);
  EXPECT_EQ(settings.sensorbase().relativepose().orientation().yaw(), 4);
}

TEST(ScannerSensor, ReadsIdentityAndAttachmentFromTheSensorBase) {
  auto experiment = test_support::makeExperiment();
  auto& car = test_support::addWorldObject(*experiment, "car", true);
  auto& tree = test_support::addWorldObject(*experiment, "tree", false);
  Settings settings;
  settings.mutable_sensorbase()->set_uniqueid(12);
  settings.mutable_sensorbase()->set_worldobjectid(car.getUniqueId());
  TestSensor sensor(&settings, experiment.get());
  EXPECT_EQ(sensor.getUniqueId(), 12);
  EXPECT_TRUE(sensor.isAttachedTo(car));
  EXPECT_FALSE(sensor.isAttachedTo(tree));
}

TEST(ScannerSensor, SetNameTakesWhatTheExperimentAllows) {
  auto experiment = test_support::makeExperiment();
  auto& model = test_support::lidarModel(*experiment);
  auto* other = model.add_sensor()->mutable_scannersensor();
  other->mutable_sensorbase()->set_name("Front");
  auto* own = model.add_sensor()->mutable_scannersensor();
  own->mutable_sensorbase()->set_name("Rear");
  TestSensor sensor(own, experiment.get());

  sensor.setName("Front");
  EXPECT_EQ(sensor.getUniqueName(), "Front_1");
  sensor.setName("Side");
  EXPECT_EQ(sensor.getUniqueName(), "Side");
}

}  // namespace
