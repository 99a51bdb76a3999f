/*
 * Checks that the world object a sensor is attached to exists and may carry sensors, adding a
 * message if not; no messages means both hold.
 */
#include "ovix/SensorValidation.h"

#include <algorithm>

namespace ovix {

ValidationResult validateSensorBase(const pb::SensorBase& sensorBase,
                                    const pb::WorldModel& worldModel) {
  ValidationResult result;
  const auto& objects = worldModel.worldobject();
  const auto found = std::find_if(objects.begin(), objects.end(), [&](const pb::WorldObject& o) {
    return o.uniqueid() == sensorBase.worldobjectid();
  });
  const std::string sensor = "Sensor '" + sensorBase.name() + "' is attached to world object ";
  if (found == objects.end()) {
    result.messages.push_back(sensor + std::to_string(sensorBase.worldobjectid()) +
                              ", which does not exist.");
  } else if (!found->canhavesensor()) {
    result.messages.push_back(sensor + "'" + found->name() + "', which cannot carry sensors.");
  }
  return result;
}

}  // namespace ovix
