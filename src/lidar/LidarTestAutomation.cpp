/*
 * Points the shared sensor test-automation input at the lidar data model by supplying that model's
 * name.
 */
#include "lidar/LidarTestAutomation.h"

#include "lidar/LidarNames.h"

namespace sensors {

LidarTestAutomation::LidarTestAutomation(const std::string& name)
    : SensorTestAutomationInput(name) {}

LidarTestAutomation::~LidarTestAutomation() = default;

std::string LidarTestAutomation::getDataModelName() const { return lidar::getLidarModelName(); }

}  // namespace sensors
