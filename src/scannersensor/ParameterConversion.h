#pragma once

#include <cstdint>
#include <string>

namespace scannersensor {

// A unit parameter (a double from the host) truncated toward zero to an int32. NaN, infinities
// and values outside the int32 range raise std::runtime_error naming `what`.
std::int32_t truncateToInt32(double value, const std::string& what);

// The record count of a unit's output port: truncateToInt32, and a negative count raises
// std::runtime_error as well.
std::int32_t truncateToRecordCount(double value);

}  // namespace scannersensor
