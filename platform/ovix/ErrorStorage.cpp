#include "ovix/ErrorStorage.h"

#include <utility>

namespace ovix {

namespace {

std::vector<std::string>& warnings() {
  static std::vector<std::string> stored;
  return stored;
}

}  // namespace

void ErrorStorage::addWarning(const std::string& warning) { warnings().push_back(warning); }

const std::vector<std::string>& ErrorStorage::getWarnings() { return warnings(); }

std::vector<std::string> ErrorStorage::takeWarnings() { return std::exchange(warnings(), {}); }

}  // namespace ovix
