#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zel/Api.h"

namespace zel {

// Result of a configuration or import call: a code (0 is success) and an
// optional message that the error owns. A value type: copying copies the text.
class ZEL_API Error {
 public:
  static constexpr int32_t kSuccess = 0;

  Error() = default;
  explicit Error(int32_t code);
  Error(int32_t code, std::string message);

  int32_t getCode() const { return code_; }
  bool isSuccess() const { return code_ == kSuccess; }
  bool hasMessage() const { return message_.has_value(); }
  // The message, or the empty text when there is none.
  const std::string& getMessage() const;

 private:
  int32_t code_ = kSuccess;
  std::optional<std::string> message_;
};

}  // namespace zel
