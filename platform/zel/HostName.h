#pragma once

#include <cstddef>
#include <string>

#include "zel/Api.h"

namespace zel {

// Asks for this machine's name the way gethostname does: fills name with at
// most length bytes and returns 0, or returns -1 (errno ENAMETOOLONG when the
// name does not fit).
using HostNameQuery = int (*)(char* name, std::size_t length);

// The name of this machine as the system reports it (gethostname), unchanged,
// whatever its length; "localhost" when the system gives none.
ZEL_API std::string getHostName();

// The query getHostName asks from now on; returns the one it asked before. The
// system's gethostname until replaced, so that tests can give the process a
// machine name of their choice.
ZEL_API HostNameQuery setHostNameQuery(HostNameQuery query);

}  // namespace zel
