#pragma once

#include <string>

// Words with a fixed meaning in every sensor kind's assignment file; compared
// case-insensitively there.
namespace sensorbase {

extern const std::string kDefaultGpuWord;  // "default gpu": the federate's default GPU
extern const std::string kOwnHostWord;     // "localhost": the host the run is configured on

}  // namespace sensorbase
