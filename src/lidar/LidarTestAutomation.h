#pragma once

#include <string>

#include "scannersensor/SensorTestAutomationInput.h"

namespace sensors {

// Input IO of a lidar test-automation unit: drives the settings of one lidar in
// "ovix/lidarmodel".
class LidarTestAutomation : public scannersensor::SensorTestAutomationInput {
 public:
  explicit LidarTestAutomation(const std::string& name);
  ~LidarTestAutomation() override;

  // The lidar data-model name, "ovix/lidarmodel".
  std::string getDataModelName() const override;
};

}  // namespace sensors
