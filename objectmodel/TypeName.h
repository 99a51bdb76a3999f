#pragma once

#include <string>
#include <typeinfo>

#include "objectmodel/Api.h"

namespace ovix::pb_objects {

// The readable name of a type as the compiler's type information gives it
// ("lidar::pb_objects::LidarSensor"); the raw name when it cannot be demangled.
OVIX_API std::string typeName(const std::type_info& type);

}  // namespace ovix::pb_objects
