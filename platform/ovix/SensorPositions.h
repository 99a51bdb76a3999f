#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/Api.h"
#include "worldmodel.pb.h"

namespace ovix {

// A point with a direction: metres and radians (roll, pitch, yaw).
struct DirectedPoint3D {
  double x = 0;
  double y = 0;
  double z = 0;
  double roll = 0;
  double pitch = 0;
  double yaw = 0;
};

}  // namespace ovix

namespace ovix::sensor_positions {

// Mounting places on a world object's bounding box (pb::WorldObject.dimensions:
// length L, width W, height H around the centre of its footprint on the
// ground). Each faces outwards from where it sits: the front ones forward
// (yaw 0), the rear ones backward (yaw pi), the corners diagonally.
enum SensorHolderPosition : int32_t {
  kFrontCenter = 0,  // ( L/2,    0, H/2), yaw 0
  kFrontLeft = 1,    // ( L/2,  W/2, H/2), yaw pi/4
  kFrontRight = 2,   // ( L/2, -W/2, H/2), yaw -pi/4
  kRearCenter = 3,   // (-L/2,    0, H/2), yaw pi
  kRearLeft = 4,     // (-L/2,  W/2, H/2), yaw 3pi/4
  kRearRight = 5,    // (-L/2, -W/2, H/2), yaw -3pi/4
  kRoofFront = 6,    // ( L/2,    0,   H), yaw 0
  kRoofCenter = 7,   // (    0,   0,   H), yaw 0
};

// Where a sensor sits by default on worldObject: the first of the preferred
// positions that the object offers (its sensorHolders); when it offers none of
// them, the first preferred position anyway; the object's reference point for
// an empty list. Throws std::invalid_argument for a value outside the enum.
OVIX_API DirectedPoint3D getDefaultSensorPosition(
    const pb::WorldObject& worldObject, const std::vector<SensorHolderPosition>& preferred);

}  // namespace ovix::sensor_positions
