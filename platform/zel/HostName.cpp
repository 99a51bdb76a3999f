#include "zel/HostName.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zel {

namespace {

int systemHostName(char* name, std::size_t length) { return ::gethostname(name, length); }

std::atomic<HostNameQuery> currentQuery{&systemHostName};

// Far beyond any name a system hands out; a query that never fits ends here.
constexpr std::size_t kLongestName = 64 * 1024;

}  // namespace

std::string getHostName() {
  const HostNameQuery query = currentQuery.load();
  // First with room for the longest name the system allows and its terminating
  // 0. A name that does not fit fails with ENAMETOOLONG or, where the system
  // truncates, fills the buffer without a 0: then ask again with more room.
  for (std::size_t size = HOST_NAME_MAX + 1; size <= kLongestName; size *= 2) {
    std::vector<char> name(size, '\0');
    errno = 0;
    if (query(name.data(), size) != 0) {
      if (errno == ENAMETOOLONG) continue;
      break;
    }
    if (std::memchr(name.data(), '\0', size) == nullptr) continue;
    if (name[0] == '\0') break;
    return name.data();
  }
  return "localhost";
}

HostNameQuery setHostNameQuery(HostNameQuery query) { return currentQuery.exchange(query); }

}  // namespace zel
