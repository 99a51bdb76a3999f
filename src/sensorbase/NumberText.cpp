/*
 * Reads numbers and the word "true" from the start of a text and ignores what follows. The strict
 * readers stoi and stod throw when there is no number or it does not fit, while the OrZero and
 * OrFalse readers fall back to a default or the nearest limit. Both integer readers share
 * leadingInteger and differ only in how they treat its result. Both double readers first collect
 * the accepted characters and then convert them in a fixed "C" locale.
 */
#include "sensorbase/NumberText.h"

#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace sensorbase {
namespace {

// The range from tab to carriage return covers codes 9 to 13, which includes line feed, vertical
// tab and form feed. Unlike isspace, this does not depend on the locale and accepts negative char
// values.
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
    // Tested before the multiplication, so that ten times the magnitude plus a digit of up to 9
    // cannot overflow. A few values just below LLONG_MAX saturate too, which makes no difference
    // to callers that only compare with the int limits.
    saturated = saturated || magnitude > (LLONG_MAX - 9) / 10;
    if (!saturated) magnitude = magnitude * 10 + (text[i] - '0');
  }
  // A saturated negative number becomes -LLONG_MAX, which is representable and still far below
  // INT_MIN.
  if (saturated) magnitude = LLONG_MAX;
  *value = negative ? -magnitude : magnitude;
  return true;
}

locale_t classicLocale() {
  // Created once and kept for the life of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

int stoi(const std::string& text) {
  long long value = 0;
  if (!leadingInteger(text, &value)) throw std::invalid_argument("invalid stoi argument");
  // The wider type makes this test possible before the cast: "2147483648" is refused, while
  // "12abc" gives 12.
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
  // Digits on either side of the point are enough: ".5" and "5." are numbers, "." is not.
  if (digits == 0) throw std::invalid_argument("invalid stod argument");
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is looked at through a second index, so an incomplete one is left out of the
    // number: "2e+" reads as 2.
    size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && isDigit(text[exponent])) {
      for (i = exponent; i < text.size() && isDigit(text[i]); ++i) {
      }
    }
  }
  // After this cut strtod_l never sees forms it would otherwise accept: "0x10" is cut to "0".
  const std::string number = text.substr(begin, i - begin);
  // strtod_l sets errno on a range error but does not clear it on success, so an old ERANGE would
  // be taken for a new one.
  errno = 0;
  double value = strtod_l(number.c_str(), nullptr, classicLocale());
  if (errno == ERANGE) throw std::out_of_range("stod argument out of range");
  return value;
}

double toDoubleOrZero(const std::string& text) {
  // What the extraction collects, which it then converts as a whole.
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  bool point = false;
  bool exponent = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      number += c;
      digits = true;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      number += 'e';
      exponent = true;
      // The sign is collected even when no digit follows. "3e+" is then not converted to its end
      // and gives 0, where stod gives 3.
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) number += text[++i];
    } else {
      break;
    }
  }
  char* end = nullptr;
  const double value = strtod_l(number.c_str(), &end, classicLocale());
  // Not read to its end: no digits, or an exponent without them.
  if (end == number.c_str() || *end != '\0') return 0;
  // Overflow comes back as an infinite value, so "1e999" gives DBL_MAX.
  if (value == HUGE_VAL) return DBL_MAX;
  if (value == -HUGE_VAL) return -DBL_MAX;
  return value;
}

bool toBoolOrFalse(const std::string& text) {
  static const std::string kTrue = "true";
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  // The subtraction cannot wrap, because i never exceeds the size.
  if (text.size() - i < kTrue.size()) return false;
  for (size_t k = 0; k < kTrue.size(); ++k) {
    const char c = text[i + k];
    // Only the letters A to Z are lowered, without the locale. "TRUE" and "trueish" give true, "1"
    // gives false.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kTrue[k]) return false;
  }
  return true;
}

int toIntOrZero(const std::string& text) {
  long long value = 0;
  if (!leadingInteger(text, &value)) return 0;
  // Clamped before the cast, so "99999999999" gives 2147483647.
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace sensorbase
