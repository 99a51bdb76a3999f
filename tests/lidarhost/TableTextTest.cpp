/*
 * Checks TableText's number formatting against snprintf, so the expected text comes from the C
 * library and not from hand-written answers. Two helpers turn the same value, precision and width
 * into a string, one through snprintf and one through a fresh table, which leaves a plain string
 * comparison. Fixed-point output runs through a list of edge cases and then through random values.
 * Whole numbers are compared in the same way, and padded text and the shortest form are checked
 * against one literal line.
 */
#include "TableText.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using lidarhost::TableText;

// The "*" fields of the format take their arguments in the order width, precision, value, so the
// two ints are swapped here against the parameter list. The largest double has 309 digits before
// the point, hence the large buffer.
std::string printed(const char* format, double value, int precision, int width) {
  char text[400];
  std::snprintf(text, sizeof text, format, width, precision, value);
  return text;
}

std::string fixed(double value, int precision, int width) {
  TableText table;
  // The three calls form one chain: begin gets the room asked for, the static fixed writes there,
  // and its result tells commit where the text ends.
  table.commit(TableText::fixed(table.begin(TableText::kNumberRoom + TableText::kSlack), value,
                                precision, width));
  return std::string(table.view());
}

TEST(TableText, FixedPointPrintsAsPrintfDoes) {
  const double kMax = std::numeric_limits<double>::max();
  const double values[] = {0,
                           -0.0,
                           9.102,
                           -27.08,
                           0.0005,
                           0.0015,
                           0.0625,
                           0.125,
                           0.375,
                           2.5,
                           3.5,
                           -2.5,  // ties
                           9.9995,
                           99.995,
                           999.9999,
                           0.00049999999999999,
                           -0.0001,  // carries, a negative 0
                           1e-320,
                           5e-324,
                           1e-10,  // denormal and tiny
                           9007199254740991.0,
                           4503599627370495.5,
                           9007199254740992.0,
                           1e300,
                           -kMax,  // 2^53 and up
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           123456789.125,
                           -4294967296.0625};
  for (const double value : values) {
    for (int precision = 0; precision <= TableText::kMaxDecimals; ++precision) {
      for (const int width : {0, 8, 11}) {
        SCOPED_TRACE(printed("%*.*g", value, 17, 0) + " precision " + std::to_string(precision) +
                     " width " + std::to_string(width));
        // A tie in binary goes to the even digit: 2.5 without decimals gives "2" and 3.5 gives
        // "4", while 0.125 with two gives "0.12". A carry can lengthen the number, as 999.9999
        // becomes "1000.000", and -0.0001 keeps its sign as "-0.000".
        EXPECT_EQ(fixed(value, precision, width), printed("%*.*f", value, precision, width));
      }
    }
  }
  // And values of every magnitude a record holds.
  std::mt19937_64 random(16);
  // The exponent runs from -30 to 39; the cast to int comes before the subtraction, which would
  // wrap around in unsigned arithmetic. ASSERT ends the loop at the first mismatch instead of
  // reporting up to 200000.
  for (int i = 0; i < 200000; ++i) {
    const double value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                    static_cast<int>(random() % 70) - 30);
    const int precision = static_cast<int>(random() % 4);
    ASSERT_EQ(fixed(value, precision, 8), printed("%*.*f", value, precision, 8)) << value;
  }
}

TEST(TableText, WholeNumbersAndTextPrintAsPrintfDoes) {
  // Mostly pairs on both sides of a change in digit count, such as 9999 and 10000, up to the 20
  // digits of the largest value.
  const std::uint64_t values[] = {0,
                                  7,
                                  10,
                                  99,
                                  100,
                                  9999,
                                  10000,
                                  99999999,
                                  100000000,
                                  4294967295u,
                                  9999999999999999ull,
                                  10000000000000000ull,
                                  std::numeric_limits<std::uint64_t>::max()};
  for (const std::uint64_t value : values) {
    for (const int width : {0, 4, 10}) {
      SCOPED_TRACE(std::to_string(value) + " width " + std::to_string(width));
      char text[64];
      TableText table;
      table.appendWhole(value, width);
      std::snprintf(text, sizeof text, "%*" PRIu64, width, value);
      EXPECT_EQ(table.view(), text);

      // Halving first keeps the amount within the signed range, so the unsigned difference
      // converts to its negative: 7 gives 3 and then -3. The lowest int64 is never reached this
      // way and is checked on its own below.
      const auto negative = static_cast<std::int64_t>(0 - (value >> 1));
      TableText signedTable;
      signedTable.appendSignedWhole(negative, width);
      std::snprintf(text, sizeof text, "%*" PRId64, width, negative);
      EXPECT_EQ(signedTable.view(), text);
    }
  }
  TableText table;
  table.appendSignedWhole(std::numeric_limits<std::int64_t>::min());
  // Padding goes on the left unless the last argument is true: "ab" becomes "  ab" and "cd"
  // becomes "cd  ".
  table.append("ab", 4);
  table.append("cd", 4, true);
  table.append("|");
  table.appendShortest(0.1);
  EXPECT_EQ(table.view(), "-9223372036854775808  abcd  |0.1");
}

}  // namespace
