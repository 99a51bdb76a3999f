#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "objectmodel/Api.h"

namespace ovix {

// Result codes of exceptionToErrorCode: 0 for success, one code per kind of
// failure. Checked in this order, so each failure gets the most specific one.
enum ErrorCode : int32_t {
  kSuccess = 0,
  kAllocationFailure = 1,  // std::bad_alloc and derived
  kBadCast = 2,            // std::bad_cast and derived
  kInvalidArgument = 3,    // std::invalid_argument and derived
  kLogicError = 4,         // any other std::logic_error
  kRuntimeError = 5,       // std::runtime_error and derived
  kOtherException = 6,     // any other std::exception
  kUnknownException = 7,   // anything thrown that is not a std::exception
};

// Runs work and turns its outcome into a code; nothing escapes. The text of a
// failure is kept for lastErrorMessage; success clears it.
OVIX_API int32_t exceptionToErrorCode(const std::function<void()>& work);

// The text of the last failure exceptionToErrorCode reported on this thread;
// empty after a success.
OVIX_API const std::string& lastErrorMessage();

}  // namespace ovix
