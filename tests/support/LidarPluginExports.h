#pragma once

#include "support/PluginLibrary.h"
#include "velorin/LidarEditing.h"

namespace test_support {

// The editing exports of libLidarPlugin.so, looked up by name once per process, as a host does.
struct Plugin {
// clang-format off
#define VELORIN_PLUGIN_FUNCTIONS(X) \
  X(velorin_experiment_get_lidar_list) \
  X(velorin_worldobject_create_lidar) \
  X(velorin_worldobject_get_attached_lidar_list) \
  X(velorin_lidar_get_max_detectable_objects) \
  X(velorin_lidar_set_max_detectable_objects) \
  X(velorin_lidar_get_output_size) \
  X(velorin_lidar_get_fov) \
  X(velorin_lidar_set_fov) \
  X(velorin_lidar_get_range) \
  X(velorin_lidar_set_range) \
  X(velorin_lidar_get_pose) \
  X(velorin_lidar_get_name) \
  X(velorin_lidar_get_unique_id) \
  X(velorin_lidar_remove) \
  X(velorin_lidar_attach_to_worldobject) \
  X(velorin_lidar_copy_to_worldobject) \
  X(velorin_lidar_get_horizontal_beam_count) \
  X(velorin_lidar_get_vertical_beam_count)
  // clang-format on
  VELORIN_PLUGIN_FUNCTIONS(VELORIN_PLUGIN_FUNCTION)
#undef VELORIN_PLUGIN_FUNCTIONS

  static const Plugin& get() {
    static const Plugin plugin;
    return plugin;
  }
};

}  // namespace test_support
