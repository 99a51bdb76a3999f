// Drives libLidarPlugin.so as a host does: loaded with dlopen, reached only
// through its exported functions and the host runtime's own functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ObjectFunctions.h"
#include "ovix/ErrorCodes.h"
#include "ovix/ErrorStorage.h"
#include "support/LidarPluginExports.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"

namespace {

using test_support::Plugin;

// An experiment with a car (roof and front holders), a truck (front holder
// only) and a tree that cannot carry sensors, held through handles as a host
// holds them. Every handle a test takes is released at its end.
class LidarEditingExportsTest : public ::testing::Test {
 protected:
  LidarEditingExportsTest() : plugin(Plugin::get()) {
    auto owned = test_support::makeExperiment();
    experimentObject = owned.get();
    carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    truckId = test_support::addWorldObject(*owned, "truck", true, {0}).getUniqueId();
    treeId = test_support::addWorldObject(*owned, "tree", false).getUniqueId();
    experiment = host::createExperimentHandle(std::move(owned));
    car = worldObject(experiment, carId);
    truck = worldObject(experiment, truckId);
    tree = worldObject(experiment, treeId);
    ovix::ErrorStorage::takeWarnings();
  }

  ~LidarEditingExportsTest() override {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) velorin_object_release(*it);
    velorin_object_release(tree);
    velorin_object_release(truck);
    velorin_object_release(car);
    velorin_object_release(experiment);
  }

  velorin_object_t* keep(velorin_object_t* handle) {
    taken.push_back(handle);
    return handle;
  }

  velorin_object_t* worldObject(velorin_object_t* owner, int32_t id) {
    velorin_object_t* handle = nullptr;
    EXPECT_EQ(velorin_experiment_get_worldobject(owner, id, &handle), ovix::kSuccess);
    return handle;
  }

  velorin_object_t* createLidar(velorin_object_t* on) {
    velorin_object_t* lidar = nullptr;
    EXPECT_EQ(plugin.velorin_worldobject_create_lidar(on, &lidar), ovix::kSuccess)
        << ovix::lastErrorMessage();
    return keep(lidar);
  }

  // The unique ids of a list's items, in order.
  std::vector<int32_t> idsOf(velorin_object_t* list) {
    int32_t size = -1;
    EXPECT_EQ(velorin_list_get_size(list, &size), ovix::kSuccess);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < size; ++i) {
      velorin_object_t* item = nullptr;
      EXPECT_EQ(velorin_list_get_item(list, i, &item), ovix::kSuccess);
      int32_t id = 0;
      EXPECT_EQ(plugin.velorin_lidar_get_unique_id(item, &id), ovix::kSuccess);
      ids.push_back(id);
      velorin_object_release(item);
    }
    return ids;
  }

  int32_t idOf(velorin_object_t* lidar) {
    int32_t id = 0;
    EXPECT_EQ(plugin.velorin_lidar_get_unique_id(lidar, &id), ovix::kSuccess);
    return id;
  }

  std::string nameOf(velorin_object_t* lidar) {
    char name[64] = "";
    EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, sizeof name), ovix::kSuccess);
    return name;
  }

  pb::ScannerSensor& settingsOf(int index) {
    return *test_support::lidarModel(*experimentObject)
                .mutable_sensor(index)
                ->mutable_scannersensor();
  }

  const Plugin& plugin;
  ovix::pb_objects::Experiment* experimentObject = nullptr;
  velorin_object_t* experiment = nullptr;
  velorin_object_t* car = nullptr;
  velorin_object_t* truck = nullptr;
  velorin_object_t* tree = nullptr;
  int32_t carId = 0, truckId = 0, treeId = 0;
  std::vector<velorin_object_t*> taken;
};

TEST_F(LidarEditingExportsTest, CreatedLidarIsTheLastItemOfTheExperimentList) {
  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  EXPECT_TRUE(idsOf(keep(list)).empty());

  createLidar(car);
  velorin_object_t* lidar = createLidar(truck);
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  const auto ids = idsOf(keep(list));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.back(), idOf(lidar));
  EXPECT_EQ(nameOf(lidar), "Lidar_2");
}

TEST_F(LidarEditingExportsTest, FailuresAreCodesAndLeaveOutParametersAlone) {
  velorin_object_t* lidar = createLidar(car);
  velorin_object_t* const sentinel = reinterpret_cast<velorin_object_t*>(0x1);
  velorin_object_t* out = sentinel;

  EXPECT_EQ(plugin.velorin_worldobject_create_lidar(lidar, &out), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(),
            "Cannot get object of 'lidar::pb_objects::LidarSensor' as "
            "'ovix::pb_objects::WorldObject'. std::bad_cast");
  EXPECT_EQ(out, sentinel);

  EXPECT_EQ(plugin.velorin_worldobject_create_lidar(tree, &out), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "tree is not eligible for sensor attachment");
  EXPECT_EQ(out, sentinel);
  EXPECT_EQ(test_support::lidarModel(*experimentObject).sensor_size(), 1);

  EXPECT_EQ(plugin.velorin_experiment_get_lidar_list(car, &out), ovix::kRuntimeError);
  EXPECT_EQ(out, sentinel);
}

TEST_F(LidarEditingExportsTest, NullHandlesAndNullOutParametersAreErrorCodes) {
  velorin_object_t* lidar = createLidar(car);
  velorin_object_t* handle = nullptr;
  int32_t count = 0;
  double value = 0;
  char name[16];
  const Plugin& p = plugin;
  const struct {
    const char* name;
    std::function<int32_t()> call;
  } rows[] = {
      {"list, null experiment",
       [&] { return p.velorin_experiment_get_lidar_list(nullptr, &handle); }},
      {"list, null out", [&] { return p.velorin_experiment_get_lidar_list(experiment, nullptr); }},
      {"create, null world object",
       [&] { return p.velorin_worldobject_create_lidar(nullptr, &handle); }},
      {"create, null out", [&] { return p.velorin_worldobject_create_lidar(car, nullptr); }},
      {"attached, null world object",
       [&] { return p.velorin_worldobject_get_attached_lidar_list(nullptr, &handle); }},
      {"attached, null out",
       [&] { return p.velorin_worldobject_get_attached_lidar_list(car, nullptr); }},
      {"get max, null lidar",
       [&] { return p.velorin_lidar_get_max_detectable_objects(nullptr, &count); }},
      {"get max, null out",
       [&] { return p.velorin_lidar_get_max_detectable_objects(lidar, nullptr); }},
      {"set max, null lidar",
       [&] { return p.velorin_lidar_set_max_detectable_objects(nullptr, 1); }},
      {"output size, null lidar", [&] { return p.velorin_lidar_get_output_size(nullptr, &count); }},
      {"output size, null out", [&] { return p.velorin_lidar_get_output_size(lidar, nullptr); }},
      {"fov, null out", [&] { return p.velorin_lidar_get_fov(lidar, nullptr); }},
      {"set fov, null lidar", [&] { return p.velorin_lidar_set_fov(nullptr, 0.1); }},
      {"range, null lidar", [&] { return p.velorin_lidar_get_range(nullptr, &value); }},
      {"pose, null out", [&] { return p.velorin_lidar_get_pose(lidar, nullptr); }},
      {"name, null buffer", [&] { return p.velorin_lidar_get_name(lidar, nullptr, 16); }},
      {"name, buffer too small", [&] { return p.velorin_lidar_get_name(lidar, name, 7); }},
      {"unique id, null out", [&] { return p.velorin_lidar_get_unique_id(lidar, nullptr); }},
      {"remove, null lidar", [&] { return p.velorin_lidar_remove(nullptr); }},
      {"attach, null world object",
       [&] { return p.velorin_lidar_attach_to_worldobject(lidar, nullptr); }},
      {"copy, null out",
       [&] { return p.velorin_lidar_copy_to_worldobject(lidar, truck, nullptr); }},
      {"beam count, null out",
       [&] { return p.velorin_lidar_get_horizontal_beam_count(lidar, nullptr); }},
      {"beam count, null lidar",
       [&] { return p.velorin_lidar_get_vertical_beam_count(nullptr, &count); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(row.call(), ovix::kSuccess);
    EXPECT_NE(ovix::lastErrorMessage(), "");
  }
  EXPECT_EQ(test_support::lidarModel(*experimentObject).sensor_size(), 1)
      << "a refused copy adds nothing";
  EXPECT_EQ(nameOf(lidar), "Lidar_1");
}

TEST_F(LidarEditingExportsTest, MaxDetectableObjectsTakesAnyValue) {
  velorin_object_t* lidar = createLidar(car);
  for (int32_t value : {7, 0, -4}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(plugin.velorin_lidar_set_max_detectable_objects(lidar, value), ovix::kSuccess);
    int32_t read = 99;
    ASSERT_EQ(plugin.velorin_lidar_get_max_detectable_objects(lidar, &read), ovix::kSuccess);
    EXPECT_EQ(read, value);
  }
}

TEST_F(LidarEditingExportsTest, OutputSizeIsMaxObjectsTimesScanCellSize) {
  velorin_object_t* lidar = createLidar(car);
  int32_t size = 0;
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  EXPECT_EQ(size, 3);

  settingsOf(0).set_scandirection(pb::ScannerSensor::scanDirectionVertical);
  settingsOf(0).set_beamcountvertical(16);
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  EXPECT_EQ(size, 48);

  settingsOf(0).set_scanpattern(pb::ScannerSensor::scanPatternMatrix);
  settingsOf(0).set_beamcounthorizontal(1 << 16);
  settingsOf(0).set_beamcountvertical(1 << 14);
  settingsOf(0).set_maxdetectableobjects(3);
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  EXPECT_EQ(size, -1073741824) << "3 * 2^30 wraps in 32 bits";

  settingsOf(0).set_scanpattern(pb::ScannerSensor::scanPatternUnknown);
  size = 12345;
  EXPECT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "Cannot determine scan cell size for sensor: Lidar_1");
  EXPECT_EQ(size, 12345);
}

TEST_F(LidarEditingExportsTest, ForwardedSettingsReachTheLidar) {
  velorin_object_t* lidar = createLidar(car);
  double value = 0;
  ASSERT_EQ(plugin.velorin_lidar_get_range(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 200);
  EXPECT_EQ(plugin.velorin_lidar_set_range(lidar, 50), ovix::kSuccess);
  EXPECT_EQ(plugin.velorin_lidar_set_range(lidar, 0.001), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "Value must be between 0.01 and 1000.");
  ASSERT_EQ(plugin.velorin_lidar_get_range(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 50);

  ASSERT_EQ(plugin.velorin_lidar_get_fov(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 0.00087266);
  EXPECT_EQ(plugin.velorin_lidar_set_fov(lidar, 0.001), ovix::kSuccess);
  ASSERT_EQ(plugin.velorin_lidar_get_fov(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 0.001);
  EXPECT_EQ(settingsOf(0).defaultbeaminfo().width(), 0.001);

  velorin_pose_t pose{};
  ASSERT_EQ(plugin.velorin_lidar_get_pose(lidar, &pose), ovix::kSuccess);
  EXPECT_EQ(pose.x, 0);
  EXPECT_EQ(pose.z, 1.5);
  EXPECT_EQ(pose.yaw, 0);

  int32_t count = 0;
  settingsOf(0).set_beamcounthorizontal(32);
  ASSERT_EQ(plugin.velorin_lidar_get_horizontal_beam_count(lidar, &count), ovix::kSuccess);
  EXPECT_EQ(count, 32);
  ASSERT_EQ(plugin.velorin_lidar_get_vertical_beam_count(lidar, &count), ovix::kSuccess);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(plugin.velorin_lidar_get_horizontal_beam_count(car, &count), ovix::kRuntimeError)
      << "a world object has no beams";

  char name[8] = "unset";
  EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, 7), ovix::kInvalidArgument);
  EXPECT_STREQ(name, "unset") << "too small a buffer stays untouched";
  EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, 8), ovix::kSuccess);
  EXPECT_STREQ(name, "Lidar_1");
}

TEST_F(LidarEditingExportsTest, RemovedLidarIsGoneAndItsHandleSaysSo) {
  velorin_object_t* first = createLidar(car);
  velorin_object_t* second = createLidar(car);
  const int32_t secondId = idOf(second);
  ASSERT_EQ(plugin.velorin_lidar_remove(first), ovix::kSuccess);

  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  EXPECT_EQ(idsOf(keep(list)), std::vector<int32_t>{secondId});
  double range = -1;
  EXPECT_EQ(plugin.velorin_lidar_get_range(first, &range), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(),
            "Cannot get object of 'lidar::pb_objects::LidarSensor'. Object is no longer valid");
  EXPECT_EQ(range, -1);
  EXPECT_EQ(plugin.velorin_lidar_remove(first), ovix::kRuntimeError);
}

TEST_F(LidarEditingExportsTest, AttachAndCopyWithinAndAcrossExperiments) {
  velorin_object_t* lidar = createLidar(car);
  ASSERT_EQ(plugin.velorin_lidar_attach_to_worldobject(lidar, truck), ovix::kSuccess);
  velorin_pose_t pose{};
  ASSERT_EQ(plugin.velorin_lidar_get_pose(lidar, &pose), ovix::kSuccess);
  EXPECT_EQ(pose.x, 2);
  EXPECT_EQ(pose.z, 0.75);

  auto otherOwned = test_support::makeExperiment();
  auto* otherObject = otherOwned.get();
  const int32_t otherCarId =
      test_support::addWorldObject(*otherOwned, "other car", true).getUniqueId();
  velorin_object_t* other = keep(host::createExperimentHandle(std::move(otherOwned)));
  velorin_object_t* otherCar = keep(worldObject(other, otherCarId));

  EXPECT_EQ(plugin.velorin_lidar_attach_to_worldobject(lidar, otherCar), ovix::kInvalidArgument);

  velorin_object_t* copy = nullptr;
  ASSERT_EQ(plugin.velorin_lidar_copy_to_worldobject(lidar, otherCar, &copy), ovix::kSuccess);
  keep(copy);
  EXPECT_EQ(nameOf(copy), "Lidar_1");
  EXPECT_TRUE(ovix::ErrorStorage::getWarnings().empty());
  EXPECT_EQ(test_support::lidarModel(*otherObject).sensor_size(), 1);

  ASSERT_EQ(plugin.velorin_lidar_copy_to_worldobject(lidar, car, &copy), ovix::kSuccess);
  keep(copy);
  EXPECT_EQ(nameOf(copy), "Lidar_2");
  EXPECT_NE(idOf(copy), idOf(lidar));
  EXPECT_EQ(ovix::ErrorStorage::getWarnings(),
            std::vector<std::string>{"Sensor name Lidar_1 changed to Lidar_2"});
}

TEST_F(LidarEditingExportsTest, AttachedListHoldsThatWorldObjectsLidarsInModelOrder) {
  std::vector<int32_t> onTruck;
  for (velorin_object_t* holder : {car, truck, car, truck, car}) {
    velorin_object_t* lidar = createLidar(holder);
    if (holder == truck) onTruck.push_back(idOf(lidar));
  }
  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_worldobject_get_attached_lidar_list(truck, &list), ovix::kSuccess);
  EXPECT_EQ(idsOf(keep(list)), onTruck);
  ASSERT_EQ(plugin.velorin_worldobject_get_attached_lidar_list(tree, &list), ovix::kSuccess);
  EXPECT_TRUE(idsOf(keep(list)).empty());
}

}  // namespace
