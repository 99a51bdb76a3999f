#pragma once

#include <string>
#include <vector>

#include "objectmodel/Api.h"

namespace ovix {

// The process-wide store of warnings for the user (renamed sensors and the
// like). Warnings stay, in the order added, until the host takes them. Any
// thread may add and take: experiments edited on separate threads share this
// store and nothing else, so it guards itself.
class OVIX_API ErrorStorage {
 public:
  static void addWarning(const std::string& warning);
  // A copy of the stored warnings; the store keeps them.
  static std::vector<std::string> getWarnings();
  // Returns every stored warning and empties the store.
  static std::vector<std::string> takeWarnings();
};

}  // namespace ovix
