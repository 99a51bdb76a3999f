/*
 * Builds error values and reads their message; the empty fallback is static, so the returned
 * reference stays valid.
 */
#include "zel/Error.h"

#include <utility>

namespace zel {

Error::Error(int32_t code) : code_(code) {}

Error::Error(int32_t code, std::string message) : code_(code), message_(std::move(message)) {}

const std::string& Error::getMessage() const {
  static const std::string kNoMessage;
  return message_ ? *message_ : kNoMessage;
}

}  // namespace zel
