#pragma once

#include <string>

#include "zel/Api.h"

namespace zel {

// The name of this machine as the system reports it (gethostname), unchanged;
// "localhost" when the system gives none.
ZEL_API std::string getHostName();

}  // namespace zel
