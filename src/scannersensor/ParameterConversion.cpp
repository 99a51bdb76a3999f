#include "scannersensor/ParameterConversion.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace scannersensor {

std::int32_t truncateToInt32(double value, const std::string& what) {
  const double truncated = std::trunc(value);  // NaN stays NaN and fails both comparisons
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    throw std::runtime_error("Invalid parameter value: " + what + " " +
                             std::string(text, written.ptr) +
                             " is not a finite number in the int32 range.");
  }
  return static_cast<std::int32_t>(truncated);
}

std::int32_t truncateToRecordCount(double value) {
  const std::int32_t records = truncateToInt32(value, "record count");
  if (records < 0) {
    throw std::runtime_error("Invalid parameter value: record count " + std::to_string(records) +
                             " is negative.");
  }
  return records;
}

}  // namespace scannersensor
