#pragma once

#include <string>

#include "velorin/LidarConfig.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"

namespace lidarhost {

// The exports of a lidar plug-in library that the host uses, looked up by name in the library
// loaded with dlopen. The library stays loaded for the rest of the process: objects it made may
// live until the end.
class PluginExports {
 public:
  // Throws std::runtime_error naming the path and dlerror's text when the library cannot be
  // loaded, or naming the first export it lacks.
  explicit PluginExports(const std::string& path);

  const std::string& getPath() const { return path_; }

  // The export's error as text: "<export> failed with code <code>: <the error text>".
  static std::string describeFailure(const char* exportName, int code);

#define LIDARHOST_EXPORTS(X)                  \
  X(velorin_get_config)                       \
  X(velorin_free_config)                      \
  X(velorin_experiment_get_lidar_list)        \
  X(velorin_lidar_get_name)                   \
  X(velorin_lidar_get_unique_id)              \
  X(velorin_lidar_get_range)                  \
  X(velorin_lidar_get_horizontal_beam_count)  \
  X(velorin_lidar_get_vertical_beam_count)    \
  X(velorin_lidar_get_max_detectable_objects) \
  X(velorin_lidar_get_output_size)            \
  X(velorin_lidarsensor_create_unit)          \
  X(velorin_lidar_ta_get_configuration)
#define LIDARHOST_EXPORT_MEMBER(name) decltype(&::name) name = nullptr;
  LIDARHOST_EXPORTS(LIDARHOST_EXPORT_MEMBER)
#undef LIDARHOST_EXPORT_MEMBER

 private:
  std::string path_;
};

}  // namespace lidarhost
