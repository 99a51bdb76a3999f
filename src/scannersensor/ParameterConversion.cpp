/*
 * Narrows doubles to 32-bit integers, testing the range before each cast because casting NaN or an
 * out-of-range double is undefined.
 */
#include "scannersensor/ParameterConversion.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace scannersensor {

namespace {

[[noreturn]] void refuse(const char* kind, double value, const std::string& what,
                         const char* range) {
  // The shortest exact text of a double takes at most 24 characters, so 32 bytes suffice and the
  // result needs no error test.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  throw std::runtime_error(std::string("Invalid ") + kind + " value: " + what + " " +
                           std::string(text, written.ptr) + " is not a finite number in the " +
                           range + " range.");
}

}  // namespace

std::int32_t truncateToInt32(double value, const std::string& what) {
  const double truncated = std::trunc(value);  // NaN stays NaN and fails both comparisons
  // Tested after truncation, so 2147483647.9 passes as 2147483647 while 2147483648.0 is refused.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) {
    refuse("parameter", value, what, "int32");
  }
  return static_cast<std::int32_t>(truncated);
}

std::int32_t truncateToRecordCount(double value) {
  const std::int32_t records = truncateToInt32(value, "record count");
  // A value of -0.5 has already become 0 and passes; -1 is refused.
  if (records < 0) {
    throw std::runtime_error("Invalid parameter value: record count " + std::to_string(records) +
                             " is negative.");
  }
  return records;
}

std::uint32_t truncateToLow32Bits(double value, const std::string& what) {
  const double truncated = std::trunc(value);
  // -2^63 and 2^63 are exact doubles; every double in [-2^63, 2^63) converts.
  if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
    refuse("recorded", value, what, "int64");
  }
  const auto wide = static_cast<std::int64_t>(truncated);
  // Goes through int64 because a negative double has no defined cast to unsigned: -2 becomes 2^64
  // - 2, whose low half is 4294967294.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide));
}

}  // namespace scannersensor
