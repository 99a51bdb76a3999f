/*
 * Checks how an experiment hands out ids and names and how its set of data models answers lookups.
 * Each test builds a fresh experiment, fills its lidar model or world model directly, and then
 * asks the experiment, so the answers have to reflect what the models hold at that moment. Ids are
 * drawn from one sequence that spans sensors and world objects, whereas unique names are compared
 * with sensor names alone.
 */
#include "ovix/Experiment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "lidar.pb.h"
#include "ovix/WorldObject.h"
#include "support/TestExperiment.h"

namespace {

using ovix::pb_objects::Experiment;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Adds a lidar carrying name (and uniqueID, when given) to the lidar model.
void addLidar(Experiment& experiment, const std::string& name, int uniqueId = 0) {
  auto* base = test_support::lidarModel(experiment)
                   .add_sensor()
                   ->mutable_scannersensor()
                   ->mutable_sensorbase();
  base->set_name(name);
  // 0 stands for no id: the field is then left unset rather than set to 0.
  if (uniqueId != 0) base->set_uniqueid(uniqueId);
}

TEST(Experiment, UniqueIdsStayAboveEveryIdInTheDataModels) {
  auto experiment = test_support::makeExperiment();
  EXPECT_EQ(experiment->createUniqueId(), 1);
  EXPECT_EQ(experiment->createUniqueId(), 2) << "ids handed out are never reused";
  addLidar(*experiment, "imported", 40);
  EXPECT_EQ(experiment->createUniqueId(), 41);
  auto& worldObject = test_support::addWorldObject(*experiment, "car", true);
  EXPECT_EQ(worldObject.getUniqueId(), 42);
  EXPECT_EQ(experiment->createUniqueId(), 43);
}

// The largest int32_t is already in use, so one above it does not exist; the call has to throw
// rather than wrap round to a negative id.
TEST(Experiment, RunsOutOfIdsWithAnError) {
  auto experiment = test_support::makeExperiment();
  addLidar(*experiment, "last", std::numeric_limits<int32_t>::max());
  EXPECT_THROW(experiment->createUniqueId(), std::runtime_error);
}

TEST(Experiment, WorldObjectsKeepAFreeIdAndGetANewOneOtherwise) {
  auto experiment = test_support::makeExperiment();
  pb::WorldObject object;
  object.set_uniqueid(7);
  object.set_name("truck");
  auto& first = experiment->addWorldObject(object);
  // The same message again: 7 is now taken, so the copy gets 8, one above the largest id. The
  // reference to the first object is still used below, so adding a second must not move it.
  auto& second = experiment->addWorldObject(object);
  EXPECT_EQ(first.getUniqueId(), 7);
  EXPECT_EQ(second.getUniqueId(), 8);
  EXPECT_EQ(experiment->findWorldObject(8), &second);
  EXPECT_EQ(experiment->findWorldObject(9), nullptr);
  EXPECT_EQ(&first.getExperiment(), experiment.get());
  EXPECT_EQ(first.getUniqueName(), "truck");
  EXPECT_TRUE(first.isValid());
  EXPECT_EQ(experiment->getWorldModel().worldobject_size(), 2);
}

// A free base is returned as it is, so "Rear_7" stays. A taken or always numbered one loses its
// number and counts from 1: "Front_1" becomes "Front", 1 is taken, and the result is "Front_2".
TEST(Experiment, UniqueNamesAvoidEverySensorName) {
  auto experiment = test_support::makeExperiment();
  addLidar(*experiment, "Lidar_1");
  addLidar(*experiment, "Front");
  addLidar(*experiment, "Front_1");
  test_support::addWorldObject(*experiment, "Lidar", true);  // world objects do not count

  const struct {
    const char* base;
    bool alwaysNumbered;
    const char* expected;
  } rows[] = {
      {"Lidar", true, "Lidar_2"},   {"Lidar", false, "Lidar"},   {"Lidar_1", false, "Lidar_2"},
      {"Front", false, "Front_2"},  {"Front_", false, "Front_"}, {"Rear", true, "Rear_1"},
      {"Front_1", true, "Front_2"}, {"Rear_7", false, "Rear_7"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.base) + (row.alwaysNumbered ? " numbered" : ""));
    EXPECT_EQ(experiment->createUniqueName(row.base, row.alwaysNumbered), row.expected);
  }
}

TEST(Experiment, RenameKeepsTheRequestedNameUnlessAnotherSensorHasIt) {
  auto experiment = test_support::makeExperiment();
  addLidar(*experiment, "Left");
  addLidar(*experiment, "Right");
  // The sensor's own name does not stand in its way; without that exception this would give
  // "Left_1".
  EXPECT_EQ(experiment->createUniqueRename("Left", "Left"), "Left");
  EXPECT_EQ(experiment->createUniqueRename("Left", "Center"), "Center");
  EXPECT_EQ(experiment->createUniqueRename("Left", "Right"), "Right_1");
}

TEST(DataModelSet, RefusesDuplicatesAndReportsMissingModels) {
  auto experiment = test_support::makeExperiment();
  auto& models = experiment->getDataModels();
  EXPECT_TRUE(models.hasDataModel(ovix::kWorldModelDataObjectName));
  EXPECT_THROW(models.addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>()),
               std::invalid_argument);
  EXPECT_THROW(models.addDataModel("ovix/empty", nullptr), std::invalid_argument);
  // Names are matched with their case, so "ovix/LidarModel" does not find "ovix/lidarmodel", and
  // the message repeats the name exactly as asked for.
  EXPECT_THAT([&] { models.getDataModel("ovix/LidarModel"); },
              ThrowsMessage<std::runtime_error>(StrEq("No data model named 'ovix/LidarModel'")));
}

}  // namespace
