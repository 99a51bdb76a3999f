/*
 * Turns a choice of mounting places into a point scaled to the object's bounding box. The choice
 * picks a row of a fixed table, whose shares are multiplied by the box dimensions.
 */
#include "ovix/SensorPositions.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ovix::sensor_positions {

namespace {

constexpr double kPi = 3.141592653589793;

// A holder as fractions of the bounding box and its yaw.
struct Holder {
  double lengthShare;
  double widthShare;
  double heightShare;
  double yaw;
};

// Indexed by the enum's value, so rows must keep the enum's order and a new position needs its row
// here.
constexpr Holder kHolders[] = {
    {0.5, 0.0, 0.5, 0.0},             // kFrontCenter
    {0.5, 0.5, 0.5, kPi / 4},         // kFrontLeft
    {0.5, -0.5, 0.5, -kPi / 4},       // kFrontRight
    {-0.5, 0.0, 0.5, kPi},            // kRearCenter
    {-0.5, 0.5, 0.5, 3 * kPi / 4},    // kRearLeft
    {-0.5, -0.5, 0.5, -3 * kPi / 4},  // kRearRight
    {0.5, 0.0, 1.0, 0.0},             // kRoofFront
    {0.0, 0.0, 1.0, 0.0},             // kRoofCenter
};

const Holder& holderOf(SensorHolderPosition position) {
  const auto index = static_cast<int32_t>(position);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kHolders))) {
    throw std::invalid_argument("Unknown sensor holder position " + std::to_string(index));
  }
  return kHolders[index];
}

}  // namespace

DirectedPoint3D getDefaultSensorPosition(const pb::WorldObject& worldObject,
                                         const std::vector<SensorHolderPosition>& preferred) {
  if (preferred.empty()) return {};
  const auto& offered = worldObject.sensorholders();
  // The order of preferred decides, not that of the object: preferring kRoofCenter, then
  // kFrontCenter, on an object offering only kFrontCenter gives kFrontCenter.
  const auto chosen = std::find_if(preferred.begin(), preferred.end(), [&](auto position) {
    return std::find(offered.begin(), offered.end(), position) != offered.end();
  });
  const Holder& holder = holderOf(chosen != preferred.end() ? *chosen : preferred.front());
  const pb::Vector3d& box = worldObject.dimensions();
  DirectedPoint3D point;
  // A 4 x 2 x 1.5 box with kRearLeft gives (-2, 1, 0.75).
  point.x = holder.lengthShare * box.x();
  point.y = holder.widthShare * box.y();
  point.z = holder.heightShare * box.z();
  point.yaw = holder.yaw;
  return point;
}

}  // namespace ovix::sensor_positions
