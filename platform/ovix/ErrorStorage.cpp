/*
 * Keeps one list of warnings for the whole process, with a mutex held for the length of every read
 * or change of it.
 */
#include "ovix/ErrorStorage.h"

#include <mutex>
#include <utility>

namespace ovix {

namespace {

struct Store {
  std::mutex mutex;
  std::vector<std::string> warnings;
};

Store& store() {
  static Store stored;
  return stored;
}

}  // namespace

void ErrorStorage::addWarning(const std::string& warning) {
  Store& all = store();
  const std::lock_guard<std::mutex> lock(all.mutex);
  all.warnings.push_back(warning);
}

std::vector<std::string> ErrorStorage::getWarnings() {
  Store& all = store();
  const std::lock_guard<std::mutex> lock(all.mutex);
  return all.warnings;
}

std::vector<std::string> ErrorStorage::takeWarnings() {
  Store& all = store();
  const std::lock_guard<std::mutex> lock(all.mutex);
  // Copying and emptying happen under one lock, so a warning added meanwhile is not lost.
  return std::exchange(all.warnings, {});
}

}  // namespace ovix
