#include "lidar/LidarSensor.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "objectmodel/ObjectReference.h"
#include "ovix/ErrorStorage.h"
#include "support/MessageEquality.h"
#include "support/TestExperiment.h"

namespace {

using test_support::expectEqualMessages;

using lidar::pb_objects::LidarSensor;
using ovix::pb_objects::Experiment;
using ovix::pb_objects::WorldObject;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

pb::LidarSensor readTextMessage(const std::string& fileName) {
  std::ifstream file(std::string(VELORIN_TEST_DATA_DIR) + "/" + fileName);
  std::stringstream text;
  text << file.rdbuf();
  pb::LidarSensor message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text.str(), &message)) << fileName;
  return message;
}

// An experiment whose hooks can be made to fail, to see what a failure leaves.
class FailingExperiment : public Experiment {
 public:
  int32_t createUniqueId() const override {
    if (failIds) throw std::runtime_error("no id");
    return Experiment::createUniqueId();
  }
  std::string createUniqueName(const std::string& base, bool alwaysNumbered) const override {
    if (failNames) throw std::runtime_error("no name");
    return Experiment::createUniqueName(base, alwaysNumbered);
  }
  bool failIds = false;
  bool failNames = false;
};

class LidarSensorTest : public ::testing::Test {
 protected:
  LidarSensorTest()
      : experiment(test_support::makeExperiment()),
        car(test_support::addWorldObject(*experiment, "car", true)),
        truck(test_support::addWorldObject(*experiment, "truck", true, {0})),
        tree(test_support::addWorldObject(*experiment, "tree", false)),
        model(test_support::lidarModel(*experiment)) {
    ovix::ErrorStorage::takeWarnings();
  }

  static void expectPose(const LidarSensor& lidar, double x, double y, double z) {
    const auto& pose = lidar.getPose();
    EXPECT_DOUBLE_EQ(pose.position().x(), x);
    EXPECT_DOUBLE_EQ(pose.position().y(), y);
    EXPECT_DOUBLE_EQ(pose.position().z(), z);
    EXPECT_EQ(pose.orientation().roll(), 0);
    EXPECT_EQ(pose.orientation().pitch(), 0);
    EXPECT_EQ(pose.orientation().yaw(), 0);
  }

  std::unique_ptr<Experiment> experiment;
  WorldObject& car;
  WorldObject& truck;
  WorldObject& tree;
  pb::LidarModel& model;
};

TEST_F(LidarSensorTest, NewLidarCarriesEveryDefault) {
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  ASSERT_EQ(model.sensor_size(), 1);
  EXPECT_EQ(&lidar->getTypedMessage(), &model.sensor(0));
  expectEqualMessages(model.sensor(0), readTextMessage("NewLidarDefaults.textproto"));
  EXPECT_EQ(model.sensor(0).scannersensor().defaultbeaminfo().uniqueid(), -1);
  EXPECT_EQ(lidar->getScanCellSize(), 1);
  EXPECT_EQ(lidar->getFrequency(), 10);
  EXPECT_STREQ(lidar->getSensorType(), "LIDAR");
  EXPECT_STREQ(lidar->getSensorClassName(), "LidarSensor");
}

TEST_F(LidarSensorTest, NewLidarsAreAppendedWithFreshIdsAndNames) {
  auto first = lidar::pb_objects::createLidarSensor(car);
  auto second = lidar::pb_objects::createLidarSensor(truck);
  ASSERT_EQ(model.sensor_size(), 2);
  EXPECT_EQ(&second->getTypedMessage(), &model.sensor(1));
  EXPECT_NE(second->getUniqueId(), first->getUniqueId());
  EXPECT_EQ(second->getUniqueName(), "Lidar_2");
  EXPECT_EQ(model.sensor(1).scannersensor().sensorbase().worldobjectid(), truck.getUniqueId());
  expectPose(*second, 2, 0, 0.75);  // the truck offers no roof holder: its front
}

TEST_F(LidarSensorTest, ObjectThatCannotCarrySensorsGetsNone) {
  EXPECT_THAT(
      [&] { lidar::pb_objects::createLidarSensor(tree); },
      ThrowsMessage<std::runtime_error>(StrEq("tree is not eligible for sensor attachment")));
  EXPECT_EQ(model.sensor_size(), 0);
}

TEST(LidarModelLookup, LidarModelOfAnotherTypeIsABadCast) {
  Experiment experiment;
  experiment.getDataModels().addDataModel("ovix/lidarmodel", std::make_unique<pb::WorldModel>());
  auto& car = test_support::addWorldObject(experiment, "car", true);
  EXPECT_THROW(lidar::pb_objects::createLidarSensor(car), std::bad_cast);
  EXPECT_THROW(lidar::pb_objects::getLidarSensors(experiment), std::bad_cast);
}

TEST(LidarCreation, FailureAfterTheAppendLeavesTheModelAsItWas) {
  FailingExperiment experiment;
  experiment.getDataModels().addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>());
  auto& car = test_support::addWorldObject(experiment, "car", true);
  experiment.failNames = true;
  EXPECT_THROW(lidar::pb_objects::createLidarSensor(car), std::runtime_error);
  EXPECT_EQ(test_support::lidarModel(experiment).sensor_size(), 0);
}

TEST_F(LidarSensorTest, RangeMustLieWithinBounds) {
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  const struct {
    double range;
    bool accepted;
  } rows[] = {
      {0.01, true},          {1000, true},
      {55.5, true},          {0.0099, false},
      {1000.5, false},       {-1, false},
      {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.range);
    lidar->setRange(200);
    if (row.accepted) {
      lidar->setRange(row.range);
      EXPECT_EQ(lidar->getRange(), row.range);
    } else {
      EXPECT_THAT([&] { lidar->setRange(row.range); },
                  ThrowsMessage<std::runtime_error>(StrEq("Value must be between 0.01 and 1000.")));
      EXPECT_EQ(lidar->getRange(), 200);
    }
  }
}

TEST_F(LidarSensorTest, BeamAngleSetsHeightAndWidth) {
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  lidar->setBeamAngle(0.001);
  const auto& beam = model.sensor(0).scannersensor().defaultbeaminfo();
  EXPECT_EQ(beam.height(), 0.001);
  EXPECT_EQ(beam.width(), 0.001);
  EXPECT_EQ(lidar->getBeamAngle(), 0.001);
}

TEST_F(LidarSensorTest, FrequencyIsTheRoundedEffectiveFrequency) {
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  pb::ScannerSensor& settings = lidar->mutableScannerSensor();
  const struct {
    const char* name;
    pb::ScannerSensor::ScanPattern pattern;
    int vertical;
    double frequency;
    int32_t expected;
  } rows[] = {
      {"array arraywise horizontal V 16", pb::ScannerSensor::scanPatternArray, 16, 10, 160},
      {"half rounds up", pb::ScannerSensor::scanPatternMatrix, 1, 2.5, 3},
      {"negative half rounds down", pb::ScannerSensor::scanPatternMatrix, 1, -2.5, -3},
      {"below half", pb::ScannerSensor::scanPatternMatrix, 1, 2.49, 2},
      {"NaN", pb::ScannerSensor::scanPatternMatrix, 1, std::nan(""), 0},
      {"too high", pb::ScannerSensor::scanPatternMatrix, 1, 1e12,
       std::numeric_limits<int32_t>::max()},
      {"too low", pb::ScannerSensor::scanPatternMatrix, 1, -1e12,
       std::numeric_limits<int32_t>::min()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    settings.set_scanpattern(row.pattern);
    settings.set_beamcountvertical(row.vertical);
    settings.set_capturefrequency(row.frequency);
    EXPECT_EQ(lidar->getFrequency(), row.expected);
  }
}

TEST_F(LidarSensorTest, AttachWithinTheExperimentMovesToTheDefaultPosition) {
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  lidar->attachTo(truck);
  EXPECT_TRUE(lidar->isAttachedTo(truck));
  EXPECT_FALSE(lidar->isAttachedTo(car));
  expectPose(*lidar, 2, 0, 0.75);
}

TEST_F(LidarSensorTest, AttachToAnotherExperimentChangesNothing) {
  auto other = test_support::makeExperiment();
  auto& otherCar = test_support::addWorldObject(*other, "other car", true, {0});
  auto lidar = lidar::pb_objects::createLidarSensor(car);
  EXPECT_THAT([&] { lidar->attachTo(otherCar); },
              ThrowsMessage<std::invalid_argument>(
                  StrEq("Object other car is located in diffrent from Lidar_1's experiment. Sensor "
                        "re-attachment is possible only within the experiment.")));
  EXPECT_TRUE(lidar->isAttachedTo(car));
  expectPose(*lidar, 0, 0, 1.5);
}

TEST_F(LidarSensorTest, CopyWithinTheExperimentIsRenamedWithAWarning) {
  auto original = lidar::pb_objects::createLidarSensor(car);
  original->setRange(42);
  auto copied = original->copyTo(truck);
  auto& copy = dynamic_cast<LidarSensor&>(*copied);

  ASSERT_EQ(model.sensor_size(), 2);
  EXPECT_EQ(&copy.getTypedMessage(), &model.sensor(1));
  EXPECT_EQ(copy.getUniqueName(), "Lidar_2");
  EXPECT_NE(copy.getUniqueId(), original->getUniqueId());
  EXPECT_TRUE(copy.isAttachedTo(truck));
  EXPECT_EQ(ovix::ErrorStorage::getWarnings(),
            std::vector<std::string>{"Sensor name Lidar_1 changed to Lidar_2"});

  // Everything else, the pose included, is as copied.
  pb::LidarSensor expected = model.sensor(0);
  auto* base = expected.mutable_scannersensor()->mutable_sensorbase();
  base->set_name("Lidar_2");
  base->set_uniqueid(copy.getUniqueId());
  base->set_worldobjectid(truck.getUniqueId());
  expectEqualMessages(model.sensor(1), expected);
}

TEST_F(LidarSensorTest, CopyToAnotherExperimentKeepsAFreeName) {
  auto other = test_support::makeExperiment();
  auto& otherCar = test_support::addWorldObject(*other, "other car", true);
  auto original = lidar::pb_objects::createLidarSensor(car);
  auto copied = original->copyTo(otherCar);
  auto& copy = dynamic_cast<LidarSensor&>(*copied);

  EXPECT_EQ(model.sensor_size(), 1);
  ASSERT_EQ(test_support::lidarModel(*other).sensor_size(), 1);
  EXPECT_EQ(&copy.getTypedMessage(), &test_support::lidarModel(*other).sensor(0));
  EXPECT_TRUE(copy.isValid());
  EXPECT_EQ(copy.getUniqueName(), "Lidar_1");
  EXPECT_TRUE(copy.isAttachedTo(otherCar));
  EXPECT_TRUE(ovix::ErrorStorage::getWarnings().empty());
  copy.setRange(5);
  EXPECT_EQ(original->getRange(), 200) << "the copy is a lidar of its own";
}

TEST_F(LidarSensorTest, FailedCopyLeavesTheTargetAsItWas) {
  FailingExperiment other;
  other.getDataModels().addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>());
  auto& otherCar = test_support::addWorldObject(other, "other car", true);
  auto original = lidar::pb_objects::createLidarSensor(car);
  lidar::pb_objects::createLidarSensor(otherCar);  // takes "Lidar_1" there: a rename is due
  other.failIds = true;
  EXPECT_THROW(original->copyTo(otherCar), std::runtime_error);
  EXPECT_EQ(test_support::lidarModel(other).sensor_size(), 1);
  EXPECT_TRUE(ovix::ErrorStorage::getWarnings().empty());
}

TEST_F(LidarSensorTest, RemovedLidarIsNoLongerValidThroughAnyView) {
  lidar::pb_objects::createLidarSensor(car);
  auto middle = lidar::pb_objects::createLidarSensor(car);
  lidar::pb_objects::createLidarSensor(car);
  auto view = middle->clone();
  EXPECT_TRUE(dynamic_cast<LidarSensor&>(*view).isEqual(*middle));

  auto* handle = new velorin_object_t(middle.release(), nullptr);
  handle->getObjectAs<LidarSensor>().remove();
  ASSERT_EQ(model.sensor_size(), 2);
  EXPECT_EQ(model.sensor(0).scannersensor().sensorbase().name(), "Lidar_1");
  EXPECT_EQ(model.sensor(1).scannersensor().sensorbase().name(), "Lidar_3");
  EXPECT_FALSE(view->isValid());
  EXPECT_THAT(
      [&] { handle->getObjectAs<LidarSensor>(); },
      ThrowsMessage<std::runtime_error>(StrEq(
          "Cannot get object of 'lidar::pb_objects::LidarSensor'. Object is no longer valid")));
  handle->release(true);
}

TEST_F(LidarSensorTest, ExperimentHandleIsNotALidar) {
  auto* handle = new velorin_object_t(test_support::makeExperiment().release(), nullptr);
  EXPECT_THAT([&] { handle->getObjectAs<LidarSensor>(); },
              ThrowsMessage<std::runtime_error>(
                  StrEq("Cannot get object of 'ovix::pb_objects::Experiment' as "
                        "'lidar::pb_objects::LidarSensor'. std::bad_cast")));
  handle->release(true);
}

TEST_F(LidarSensorTest, ListsFollowTheModelOrder) {
  EXPECT_TRUE(lidar::pb_objects::getLidarSensorObjects(*experiment).empty());
  EXPECT_TRUE(lidar::pb_objects::getAttachedLidarSensorObjects(truck).empty());
  for (WorldObject* holder : {&car, &truck, &car, &truck, &car}) {
    lidar::pb_objects::createLidarSensor(*holder);
  }
  const auto all = lidar::pb_objects::getLidarSensorObjects(*experiment);
  ASSERT_EQ(all.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(&dynamic_cast<LidarSensor&>(*all[i]).getTypedMessage(), &model.sensor(i));
  }
  const auto onTruck = lidar::pb_objects::getAttachedLidarSensorObjects(truck);
  ASSERT_EQ(onTruck.size(), 2u);
  EXPECT_EQ(dynamic_cast<LidarSensor&>(*onTruck[0]).getUniqueName(), "Lidar_2");
  EXPECT_EQ(dynamic_cast<LidarSensor&>(*onTruck[1]).getUniqueName(), "Lidar_4");
}

// One side of the test below: an experiment with a car and a truck, its lidars, and a second
// experiment to copy to.
struct EditingSide {
  explicit EditingSide(bool walked) {
    for (FailingExperiment* each : {&experiment, &other}) {
      each->getDataModels().addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>());
    }
    car = &test_support::addWorldObject(experiment, "car", true);
    truck = &test_support::addWorldObject(experiment, "truck", true, {0});
    otherCar = &test_support::addWorldObject(other, "other car", true);
    if (!walked) return;
    // Handed out: every use walks the models.
    for (FailingExperiment* each : {&experiment, &other}) {
      for (const auto& entry : std::as_const(*each).getDataModels().getAll()) {
        each->getDataModels().getDataModel(entry.first);
      }
    }
  }
  LidarSensor& lidar(std::size_t index) { return *lidars.at(index); }

  FailingExperiment experiment;
  FailingExperiment other;
  WorldObject* car;
  WorldObject* truck;
  WorldObject* otherCar;
  std::vector<std::unique_ptr<LidarSensor>> lidars;
};

TEST(LidarEditing, IdsAndNamesAreThoseOfTheWalkAfterEveryEdit) {
  EditingSide indexed(false);
  EditingSide walked(true);
  const auto create = [](EditingSide& side, WorldObject& on) {
    side.lidars.push_back(lidar::pb_objects::createLidarSensor(on));
  };
  const auto copy = [](EditingSide& side, std::size_t index, WorldObject& to) {
    auto copied = side.lidar(index).copyTo(to);
    side.lidars.emplace_back(dynamic_cast<LidarSensor*>(copied.release()));
  };
  const struct {
    const char* name;
    std::function<void(EditingSide&)> edit;
  } steps[] = {
      {"create three",
       [&](EditingSide& side) {
         for (WorldObject* on : {side.car, side.truck, side.car}) create(side, *on);
       }},
      {"rename to a free name", [](EditingSide& side) { side.lidar(0).setName("Front"); }},
      {"rename to a taken name", [](EditingSide& side) { side.lidar(2).setName("Lidar_2"); }},
      {"rename to its own name", [](EditingSide& side) { side.lidar(1).setName("Lidar_2"); }},
      {"copy within", [&](EditingSide& side) { copy(side, 0, *side.truck); }},
      {"create on the other", [&](EditingSide& side) { create(side, *side.otherCar); }},
      {"copy to the other", [&](EditingSide& side) { copy(side, 3, *side.otherCar); }},
      {"remove", [](EditingSide& side) { side.lidar(1).remove(); }},
      {"create after the removal", [&](EditingSide& side) { create(side, *side.car); }},
      {"defaults again", [](EditingSide& side) { side.lidar(0).applyLidarDefaults(*side.car); }},
      {"failed creation",
       [&](EditingSide& side) {
         side.experiment.failNames = true;
         EXPECT_THROW(create(side, *side.truck), std::runtime_error);
         side.experiment.failNames = false;
       }},
      {"failed copy",
       [&](EditingSide& side) {
         side.other.failIds = true;
         EXPECT_THROW(copy(side, 2, *side.otherCar), std::runtime_error);
         side.other.failIds = false;
       }},
      {"create after the failures", [&](EditingSide& side) { create(side, *side.truck); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit(indexed);
    step.edit(walked);
    for (auto [a, b] :
         {std::pair<Experiment*, Experiment*>{&indexed.experiment, &walked.experiment},
          {&indexed.other, &walked.other}}) {
      for (const char* base : {"Lidar", "Lidar_2", "Front", "Rear"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(a->createUniqueName(base, true), b->createUniqueName(base, true));
        EXPECT_EQ(a->createUniqueName(base, false), b->createUniqueName(base, false));
        EXPECT_EQ(a->createUniqueRename(base, "Lidar_1"), b->createUniqueRename(base, "Lidar_1"));
      }
      EXPECT_EQ(a->createUniqueId(), b->createUniqueId());
    }
  }
}

TEST(LidarWrapper, WrappingMakesTheScannerSettingsPresentAndReadingNothingElse) {
  const struct {
    const char* stored;
    const char* wrapped;
  } rows[] = {
      {"", "scannersensor { sensorBase { relativePose { } } }"},
      {"atmosphericTransmittancePerc: 50",
       "scannersensor { sensorBase { relativePose { } } } atmosphericTransmittancePerc: 50"},
      {"scannersensor { maxDetectableObjects: 2 }",
       "scannersensor { sensorBase { relativePose { } } maxDetectableObjects: 2 }"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    pb::LidarModel model;
    pb::LidarSensor* stored = model.add_sensor();
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.stored, stored));
    LidarSensor lidar(stored, nullptr, &model);
    EXPECT_EQ(stored->ShortDebugString(), row.wrapped);

    const LidarSensor& reader = lidar;
    EXPECT_TRUE(reader.isValid());
    EXPECT_EQ(reader.getPose().position().z(), 0);
    EXPECT_EQ(reader.getPose().orientation().yaw(), 0);
    EXPECT_EQ(reader.getRange(), 0);
    EXPECT_EQ(reader.getBeamAngle(), 0);
    reader.getFrequency();
    reader.getUniqueName();
    reader.clone();
    EXPECT_EQ(stored->ShortDebugString(), row.wrapped) << "reading changed the lidar";

    lidar.setRange(5);
    EXPECT_EQ(stored->scannersensor().defaultbeaminfo().ShortDebugString(), "range: 5");
  }
}

}  // namespace
