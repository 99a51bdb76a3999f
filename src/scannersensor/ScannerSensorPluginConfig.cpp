/*
 * Hands its five constructor arguments unchanged to SensorPluginConfig and answers true when asked
 * about GPU assignment, so configurations derived from it report the same unless they override
 * that answer again.
 */
#include "scannersensor/ScannerSensorPluginConfig.h"

ScannerSensorPluginConfig::ScannerSensorPluginConfig(const std::string& pluginName,
                                                     const std::string& federate,
                                                     const std::string& display,
                                                     const std::string& configDir,
                                                     const std::string& assignmentsFile)
    : SensorPluginConfig(pluginName, federate, display, configDir, assignmentsFile) {}

ScannerSensorPluginConfig::~ScannerSensorPluginConfig() = default;

bool ScannerSensorPluginConfig::usesGpuAssignment() const { return true; }
