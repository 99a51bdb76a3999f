#pragma once

#include <string>
#include <vector>

#include "objectmodel/Api.h"
#include "sensorcommon.pb.h"
#include "worldmodel.pb.h"

namespace ovix {

// What a check found wrong, one message per problem; empty when all is well.
struct ValidationResult {
  std::vector<std::string> messages;
};

// Checks that a sensor fits the world: its world object exists and can carry
// sensors.
OVIX_API ValidationResult validateSensorBase(const pb::SensorBase& sensorBase,
                                             const pb::WorldModel& worldModel);

}  // namespace ovix
