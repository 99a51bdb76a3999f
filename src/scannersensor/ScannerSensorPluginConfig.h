#pragma once

#include <string>

#include "sensorbase/SensorPluginConfig.h"

// Second level of the plug-in configurations: every scanner-like sensor
// assigns its federates a GPU and the OpenCL flag.
class ScannerSensorPluginConfig : public SensorPluginConfig {
 public:
  // The names as SensorPluginConfig takes them.
  ScannerSensorPluginConfig(const std::string& pluginName, const std::string& federateName,
                            const std::string& displayName, const std::string& configDirName,
                            const std::string& assignmentsFileName);
  ~ScannerSensorPluginConfig() override;

  // True.
  bool usesGpuAssignment() const override;
};
