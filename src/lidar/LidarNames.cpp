/*
 * Holds the lidar plug-in's fixed names as namespace-scope strings; static initialisers in other
 * source files must not read them, since the order of initialisation between files is not fixed.
 */
#include "lidar/LidarNames.h"

namespace lidar {

const std::string kLidarModelName = "ovix/lidarmodel";
const std::string kLidarResultModelName = "ovix/lidarresultmodel";
const std::string kLidarAnnotationModelName = "ovix/lidarsensorannotationsmodel";

const std::string kPluginName = "LidarPlugin";
const std::string kFederateName = "LidarFederate";
const std::string kDisplayName = "Lidar Sensor";
const std::string kConfigDirName = "LidarSensorConfig";
const std::string kAssignmentsFileName = "LidarSensorAssignments.xml";

const std::string& getLidarModelName() { return kLidarModelName; }

}  // namespace lidar
