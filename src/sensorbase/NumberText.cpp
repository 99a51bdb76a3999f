#include "sensorbase/NumberText.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace sensorbase {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal integer of text: [white space][sign]digits,
// saturated at the long long limits. Returns false when there are no digits.
bool leadingInteger(const std::string& text, long long* value) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isDigit(text[i])) return false;
  long long magnitude = 0;
  bool saturated = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    saturated = saturated || magnitude > (LLONG_MAX - 9) / 10;
    if (!saturated) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (saturated) magnitude = LLONG_MAX;
  *value = negative ? -magnitude : magnitude;
  return true;
}

locale_t classicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

int stoi(const std::string& text) {
  long long value = 0;
  if (!leadingInteger(text, &value)) throw std::invalid_argument("invalid stoi argument");
  if (value < INT_MIN || value > INT_MAX) {
    throw std::out_of_range("stoi argument out of range");
  }
  return static_cast<int>(value);
}

double stod(const std::string& text) {
  // Cut the longest leading [sign]digits[.digits][e[sign]digits] so that only
  // decimal numbers are read.
  size_t begin = 0;
  while (begin < text.size() && isSpace(text[begin])) ++begin;
  size_t i = begin;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) throw std::invalid_argument("invalid stod argument");
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && isDigit(text[exponent])) {
      for (i = exponent; i < text.size() && isDigit(text[i]); ++i) {
      }
    }
  }
  const std::string number = text.substr(begin, i - begin);
  errno = 0;
  double value = strtod_l(number.c_str(), nullptr, classicLocale());
  if (errno == ERANGE) throw std::out_of_range("stod argument out of range");
  return value;
}

int toIntOrZero(const std::string& text) {
  long long value = 0;
  if (!leadingInteger(text, &value)) return 0;
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace sensorbase
