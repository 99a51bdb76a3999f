#include "lidar/LidarNames.h"

#include <gtest/gtest.h>

#include "sensorbase/SensorNames.h"

namespace {

TEST(LidarNames, LidarModelNameIsOneObject) {
  const std::string& first = lidar::getLidarModelName();
  EXPECT_EQ(&first, &lidar::getLidarModelName());
  EXPECT_EQ(&first, &lidar::kLidarModelName);
  EXPECT_EQ(first, "ovix/lidarmodel");
  EXPECT_NE(first, "ovix/LidarModel");
}

TEST(LidarNames, TextsAreExact) {
  const struct {
    const std::string& constant;
    const char* text;
  } rows[] = {
      {lidar::kLidarModelName, "ovix/lidarmodel"},
      {lidar::kLidarResultModelName, "ovix/lidarresultmodel"},
      {lidar::kLidarAnnotationModelName, "ovix/lidarsensorannotationsmodel"},
      {lidar::kPluginName, "LidarPlugin"},
      {lidar::kFederateName, "LidarFederate"},
      {lidar::kDisplayName, "Lidar Sensor"},
      {lidar::kConfigDirName, "LidarSensorConfig"},
      {lidar::kAssignmentsFileName, "LidarSensorAssignments.xml"},
      {sensorbase::kDefaultGpuWord, "default gpu"},
      {sensorbase::kOwnHostWord, "localhost"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.constant, row.text);
  }
}

}  // namespace
