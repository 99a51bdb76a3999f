#ifndef VELORIN_LIDAR_CONFIG_H
#define VELORIN_LIDAR_CONFIG_H

/* The lidar plug-in's configuration object, through which the host's core
   framework prepares a run (zel/PluginConfig.h). C++ only: the object is a
   C++ class. */

#include "velorin/Export.h"

namespace zel {
class PluginConfig;
}

/* A new lidar configuration; the caller owns it and frees it with
   velorin_free_config. Null when it cannot be made (no memory). The object
   also is an ovix::IExperimentValidator (reached with dynamic_cast). */
VELORIN_EXPORT zel::PluginConfig* velorin_get_config();
/* Destroys a configuration of velorin_get_config; null is ignored. */
VELORIN_EXPORT void velorin_free_config(zel::PluginConfig* config);

#endif
