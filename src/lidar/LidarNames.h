#pragma once

#include <string>

// Fixed names under which the lidar plug-in publishes its data objects,
// configuration, federate and assignment file. Built during static
// initialisation, so they exist before any exported function can run.
namespace lidar {

// Data object holding the experiment's pb::LidarModel.
extern const std::string kLidarModelName;  // "ovix/lidarmodel"
// Initial pb::ScannerSensorResultModel; results are read from it per step.
extern const std::string kLidarResultModelName;  // "ovix/lidarresultmodel"
// Initial pb::SensorsAnnotationsModel.
extern const std::string kLidarAnnotationModelName;  // "ovix/lidarsensorannotationsmodel"

extern const std::string kPluginName;           // "LidarPlugin"
extern const std::string kFederateName;         // "LidarFederate"
extern const std::string kDisplayName;          // "Lidar Sensor"
extern const std::string kConfigDirName;        // "LidarSensorConfig"
extern const std::string kAssignmentsFileName;  // "LidarSensorAssignments.xml"

// The lidar data-model name; always the same object.
const std::string& getLidarModelName();

}  // namespace lidar
