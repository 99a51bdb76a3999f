#pragma once

#include <string>

// Conversions of required numbers in a KOR file. Each reads the longest
// leading decimal number after leading white space and ignores the rest;
// the decimal point is "." whatever the process locale.
namespace sensorbase {

// A 32-bit integer. No number: std::invalid_argument "invalid stoi argument";
// outside the int32 range: std::out_of_range "stoi argument out of range".
int stoi(const std::string& text);

// A double (no hexadecimal, infinity or NaN texts). No number:
// std::invalid_argument "invalid stod argument"; too large or too small in
// magnitude: std::out_of_range "stod argument out of range".
double stod(const std::string& text);

// A decimal integer that may be missing: a text without digits gives 0, and
// values outside the int32 range give the nearest limit.
int toIntOrZero(const std::string& text);

}  // namespace sensorbase
