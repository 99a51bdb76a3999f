#include "zel/HostName.h"

#include <limits.h>
#include <unistd.h>

namespace zel {

std::string getHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // gethostname need not terminate a truncated name; the last byte stays 0.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace zel
