/*
 * Checks the default pose a sensor gets on an object's box, and the messages validation gives for
 * a sensor's mounting. The placement rows keep one box size and vary holders and preferences. The
 * validation test points one sensor at three world object ids in turn.
 */
#include "ovix/SensorPositions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ovix/SensorValidation.h"

namespace {

using namespace ovix::sensor_positions;

constexpr double kPi = 3.141592653589793;

// A 4 x 2 x 1.5 m object offering the given holders.
pb::WorldObject box(std::initializer_list<int> holders) {
  pb::WorldObject object;
  object.mutable_dimensions()->set_x(4);
  object.mutable_dimensions()->set_y(2);
  object.mutable_dimensions()->set_z(1.5);
  for (int holder : holders) object.add_sensorholders(holder);
  return object;
}

// Poses follow from the 4 x 2 x 1.5 box: front is x = 4 / 2 = 2, right is y = -2 / 2 = -1,
// mid-height is z = 0.75, the roof z = 1.5. If the object offers no preferred holder, the first
// preference is used anyway; an empty preference list gives the origin.
TEST(DefaultSensorPosition, TakesThePreferredHolderTheObjectOffers) {
  const struct {
    const char* name;
    pb::WorldObject object;
    std::vector<SensorHolderPosition> preferred;
    ovix::DirectedPoint3D expected;
  } rows[] = {
      {"roof offered", box({0, 7}), {kRoofCenter, kFrontCenter}, {0, 0, 1.5, 0, 0, 0}},
      {"front only", box({0}), {kRoofCenter, kFrontCenter}, {2, 0, 0.75, 0, 0, 0}},
      {"none offered", box({3}), {kRoofCenter, kFrontCenter}, {0, 0, 1.5, 0, 0, 0}},
      {"rear right", box({5}), {kRearRight}, {-2, -1, 0.75, 0, 0, -3 * kPi / 4}},
      {"front left", box({}), {kFrontLeft}, {2, 1, 0.75, 0, 0, kPi / 4}},
      {"roof front", box({6}), {kRoofFront}, {2, 0, 1.5, 0, 0, 0}},
      {"no preference", box({7}), {}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto point = getDefaultSensorPosition(row.object, row.preferred);
    EXPECT_DOUBLE_EQ(point.x, row.expected.x);
    EXPECT_DOUBLE_EQ(point.y, row.expected.y);
    EXPECT_DOUBLE_EQ(point.z, row.expected.z);
    EXPECT_DOUBLE_EQ(point.roll, row.expected.roll);
    EXPECT_DOUBLE_EQ(point.pitch, row.expected.pitch);
    EXPECT_DOUBLE_EQ(point.yaw, row.expected.yaw);
  }
}

// The object offers nothing, so the cast value 8 is the only candidate and must be refused, not
// placed somewhere.
TEST(DefaultSensorPosition, RejectsUnknownHolders) {
  EXPECT_THROW(getDefaultSensorPosition(box({}), {static_cast<SensorHolderPosition>(8)}),
               std::invalid_argument);
}

// The tree never sets canhavesensor, which then reads as false. Id 3 matches no object, so that
// message can only give the number, not a name.
TEST(ValidateSensorBase, ReportsAMissingOrUnfitWorldObject) {
  pb::WorldModel world;
  auto* car = world.add_worldobject();
  car->set_uniqueid(1);
  car->set_name("car");
  car->set_canhavesensor(true);
  auto* tree = world.add_worldobject();
  tree->set_uniqueid(2);
  tree->set_name("tree");

  pb::SensorBase sensor;
  sensor.set_name("Lidar_1");
  sensor.set_worldobjectid(1);
  EXPECT_TRUE(ovix::validateSensorBase(sensor, world).messages.empty());
  sensor.set_worldobjectid(2);
  EXPECT_EQ(
      ovix::validateSensorBase(sensor, world).messages,
      std::vector<std::string>{
          "Sensor 'Lidar_1' is attached to world object 'tree', which cannot carry sensors."});
  sensor.set_worldobjectid(3);
  EXPECT_EQ(ovix::validateSensorBase(sensor, world).messages,
            std::vector<std::string>{
                "Sensor 'Lidar_1' is attached to world object 3, which does not exist."});
}

}  // namespace
