#pragma once

#include <string>

// Conversions of numbers and boolean words in a KOR file. Each reads the
// longest leading decimal number (or word) after leading white space and
// ignores the rest; the decimal point is "." whatever the process locale.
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

// A double that may be missing, read as a formatted stream extraction reads it
// in the "C" locale: the longest leading [sign]digits[.digits][e[sign]digits]
// after white space, the exponent mark in either case. A text without digits,
// or whose exponent has none, gives 0; a value too large in magnitude gives
// the largest double of its sign.
double toDoubleOrZero(const std::string& text);

// A boolean word that may be missing, read as a formatted stream extraction of
// words reads it from the lower-cased text: true when the text begins with
// "true" in any case, false for anything else.
bool toBoolOrFalse(const std::string& text);

}  // namespace sensorbase
