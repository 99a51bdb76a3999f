/*
 * Checks the three text-to-number conversions stoi, stod and toIntOrZero against tables of inputs.
 * Tests for good input compare the returned value; tests for bad input hand the call to a helper
 * that turns an exception into one string, so its type and text are compared together. Where stoi
 * raises because no number can be read or it does not fit, toIntOrZero answers with 0 or the
 * nearest int limit instead. The tables share no state.
 */
#include "sensorbase/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// What a conversion raised: its type and text, or "none".
std::string raised(const std::function<void()>& conversion) {
  // The handlers go from the specific types to std::exception, the base of both. Placed first,
  // that one would catch them all and report every error as "other: ".
  try {
    conversion();
  } catch (const std::out_of_range& error) {
    return std::string("out_of_range: ") + error.what();
  } catch (const std::invalid_argument& error) {
    return std::string("invalid_argument: ") + error.what();
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
  return "none";
}

TEST(Stoi, ReadsTheLeadingDecimalInteger) {
  const struct {
    const char* text;
    int value;
  } rows[] = {
      {"12", 12},
      {" 7", 7},
      {"\t\n\v\f\r-3x", -3},
      {"+5", 5},
      {"007", 7},
      {"12abc", 12},
      {"1.9", 1},
      {"0x1F", 0},
      {"-0", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(sensorbase::stoi(row.text), row.value);
  }
}

TEST(Stoi, RaisesTheFixedErrors) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"", "invalid_argument: invalid stoi argument"},
      {" ", "invalid_argument: invalid stoi argument"},
      {"x", "invalid_argument: invalid stoi argument"},
      {"+", "invalid_argument: invalid stoi argument"},
      {"- 1", "invalid_argument: invalid stoi argument"},
      {"+-1", "invalid_argument: invalid stoi argument"},
      {".5", "invalid_argument: invalid stoi argument"},
      {"2147483648", "out_of_range: stoi argument out of range"},
      {"-2147483649", "out_of_range: stoi argument out of range"},
      {"99999999999", "out_of_range: stoi argument out of range"},
      {"99999999999999999999999999", "out_of_range: stoi argument out of range"},
      {"-99999999999999999999999999", "out_of_range: stoi argument out of range"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(raised([&] { sensorbase::stoi(row.text); }), row.error);
  }
}

// Reading ends before the first character that cannot continue the number: "1e+" gives 1 because
// an exponent without digits is not taken, and "0x10" gives 0 because it stops at the x.
TEST(Stod, ReadsTheLeadingDecimalNumber) {
  const struct {
    const char* text;
    double value;
  } rows[] = {
      {"1.5", 1.5}, {" -2.5e3x", -2500}, {".5", 0.5},   {"5.", 5},  {"+.5", 0.5},
      {"1E2", 100}, {"1e-2", 0.01},      {"1e", 1},     {"1e+", 1}, {"1.5.3", 1.5},
      {"0x10", 0},  {"1,5", 1},          {"12abc", 12}, {"-0", 0},  {"1e-300", 1e-300},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The comparison is exact, with no tolerance, so a result one bit away from the literal fails.
    EXPECT_EQ(sensorbase::stod(row.text), row.value);
  }
}

TEST(Stod, RaisesTheFixedErrors) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"", "invalid_argument: invalid stod argument"},
      {" ", "invalid_argument: invalid stod argument"},
      {".", "invalid_argument: invalid stod argument"},
      {"-", "invalid_argument: invalid stod argument"},
      {"e5", "invalid_argument: invalid stod argument"},
      {"abc", "invalid_argument: invalid stod argument"},
      {"inf", "invalid_argument: invalid stod argument"},
      {"nan", "invalid_argument: invalid stod argument"},
      {"infinity", "invalid_argument: invalid stod argument"},
      {"1e999", "out_of_range: stod argument out of range"},
      {"-1e999", "out_of_range: stod argument out of range"},
      {"1e-999", "out_of_range: stod argument out of range"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(raised([&] { sensorbase::stod(row.text); }), row.error);
  }
}

// 99999999999 is above 2147483647 and gives INT_MAX; with a minus sign it gives INT_MIN. "abc" and
// "-" hold no digits and give 0, which a caller cannot tell from a real zero.
TEST(ToIntOrZero, GivesZeroWithoutDigitsAndSaturatesOutOfRange) {
  const struct {
    const char* text;
    int value;
  } rows[] = {
      {"12", 12},
      {" -4", -4},
      {"5x", 5},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {" ", 0},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(sensorbase::toIntOrZero(row.text), row.value);
  }
}

}  // namespace
