#pragma once

#include <string>

#include "ovix/OvixIOParameters.h"
#include "scannersensor/ScannerSensorIO.h"

// Output IO of a lidar unit: reads its sensor's results from "ovix/lidarresultmodel".
class LidarSensorOutput : public scannersensor::ScannerSensorIO {
 public:
  explicit LidarSensorOutput(const std::string& name);
  ~LidarSensorOutput() override;

  // From the unit's parameters {unique id, record count}: registers the read-only interface
  // "sensorResult:uniqueID=<id>" and takes the record count. Values are truncated toward zero.
  // Fewer than two values: "Invalid number of parameters given."; NaN, infinities, values
  // outside the int32 range and a negative record count raise std::runtime_error as well.
  // Nothing changes on failure.
  void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override;
};
