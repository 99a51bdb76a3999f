#include "sensorbase/SensorNames.h"

namespace sensorbase {

const std::string kDefaultGpuWord = "default gpu";
const std::string kOwnHostWord = "localhost";

}  // namespace sensorbase
