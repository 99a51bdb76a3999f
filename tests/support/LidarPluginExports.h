#pragma once

#include <dlfcn.h>

#include <stdexcept>

#include "velorin/LidarEditing.h"

namespace test_support {

// The editing exports of libLidarPlugin.so, loaded with dlopen from
// LIDAR_PLUGIN_PATH and looked up by name once per process, as a host does.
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
#define VELORIN_DECLARE(name) decltype(&::name) name = nullptr;
  VELORIN_PLUGIN_FUNCTIONS(VELORIN_DECLARE)
#undef VELORIN_DECLARE

  static const Plugin& get() {
    static const Plugin plugin = load();
    return plugin;
  }

 private:
  static Plugin load() {
    Plugin plugin;
    void* library = dlopen(LIDAR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(dlerror());
#define VELORIN_RESOLVE(name)                                               \
  plugin.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (plugin.name == nullptr) throw std::runtime_error("missing export " #name);
    VELORIN_PLUGIN_FUNCTIONS(VELORIN_RESOLVE)
#undef VELORIN_RESOLVE
    return plugin;
  }
};

}  // namespace test_support
