#pragma once

#include <string>

// Words with a fixed meaning in every sensor kind's assignment file; compared
// case-insensitively there.
namespace sensorbase {

extern const std::string kDefaultGpuWord;  // "default gpu": the federate's default GPU
extern const std::string kOwnHostWord;     // "localhost": the host the run is configured on

// Host names of federates that the host runs inside itself; compared exactly.
extern const std::string kEmbeddedHostName;   // "[EMBEDDED]"
extern const std::string kEmbeddedHostAlias;  // "velorin_embedded_host"

}  // namespace sensorbase
