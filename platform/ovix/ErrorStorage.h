#pragma once

#include <string>
#include <vector>

#include "objectmodel/Api.h"

namespace ovix {

// The process-wide store of warnings for the user (renamed sensors and the
// like). Warnings stay, in the order added, until the host takes them.
class OVIX_API ErrorStorage {
 public:
  static void addWarning(const std::string& warning);
  static const std::vector<std::string>& getWarnings();
  // Returns every stored warning and empties the store.
  static std::vector<std::string> takeWarnings();
};

}  // namespace ovix
