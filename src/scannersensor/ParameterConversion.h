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

// A recorded value truncated toward zero to an int64, of which the low 32 bits are kept
// (-1 gives 4294967295, 4294967299 gives 3). NaN, infinities and values outside the int64 range
// raise std::runtime_error naming `what`.
std::uint32_t truncateToLow32Bits(double value, const std::string& what);

}  // namespace scannersensor
