/*
 * Defines the texts SensorPluginConfig matches hosts and GPUs against.
 */
#include "sensorbase/SensorNames.h"

namespace sensorbase {

// Also preset as a federate's GPU text before gpuId is read.
const std::string kDefaultGpuWord = "default gpu";
const std::string kOwnHostWord = "localhost";
const std::string kEmbeddedHostName = "[EMBEDDED]";
const std::string kEmbeddedHostAlias = "velorin_embedded_host";

}  // namespace sensorbase
