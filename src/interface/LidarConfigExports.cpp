// The exported configuration functions: make and destroy the lidar
// configuration object the host drives through zel::PluginConfig.
#include "velorin/LidarConfig.h"

#include <new>

#include "lidar/LidarPluginConfig.h"

zel::PluginConfig* velorin_get_config() {
  // Nothing may leave a C export; the only failure is memory running out.
  try {
    return new LidarPluginConfig();
  } catch (...) {
    return nullptr;
  }
}

void velorin_free_config(zel::PluginConfig* config) { delete config; }
