/*
 * Checks the XmlUtils attribute readers for int, double and bool in two ways. Hand-written rows go
 * through checkRows, which reads each text both from an XML node with xmlGetProp and directly with
 * the matching parse function, and expects the same outcome. A large generated set from
 * readerTexts then goes through the parse functions alone, with a plain stream extraction as the
 * reference. The remaining tests cover a null node and a process whose global locale writes a
 * decimal comma.
 */
#include "sensorbase/XmlAttributeReaders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sensorbase/NumberText.h"
#include "support/CommaDecimalLocale.h"

namespace {

// One element, with the attribute "v" set to text unless text is null.
class Element {
 public:
  // Setting the root hands the node to the document, so xmlFreeDoc releases both and node() is
  // valid only while this Element lives. An empty text still creates the attribute, which keeps ""
  // distinct from null here, although the readers report both as absent.
  explicit Element(const char* text) : document_(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc) {
    node_ = xmlNewNode(nullptr, BAD_CAST "Sensor");
    xmlDocSetRootElement(document_.get(), node_);
    if (text != nullptr) xmlNewProp(node_, BAD_CAST "v", BAD_CAST text);
  }
  const xmlNode* node() const { return node_; }

 private:
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document_;
  xmlNode* node_ = nullptr;
};

// A row: the attribute text (null: no attribute), whether it counts as
// present, and the value read. An absent attribute leaves the value alone.
template <typename T>
struct Row {
  const char* text;
  bool present;
  T value;
};

// The value starts as untouched, so a row marked absent proves that nothing was written. That only
// works if untouched differs from what a mistaken write would store, which is why callers pass
// something other than zero or false.
template <typename T>
void checkRows(const Row<T>* begin, const Row<T>* end, T untouched,
               bool (*parse)(const std::string&, T*)) {
  for (const Row<T>* row = begin; row != end; ++row) {
    SCOPED_TRACE(row->text ? "\"" + std::string(row->text) + "\"" : "no attribute");
    T value = untouched;
    // The temporary Element lasts until the end of this full expression, so the node stays valid
    // throughout the read.
    EXPECT_EQ(XmlUtils::xmlGetProp<T>(Element(row->text).node(), "v", &value), row->present);
    EXPECT_EQ(value, row->present ? row->value : untouched);
    // A std::string cannot be built from null, so the row without an attribute is checked through
    // the node only.
    if (row->text != nullptr) {
      T parsed = untouched;
      EXPECT_EQ(parse(row->text, &parsed), row->present);
      EXPECT_EQ(parsed, value);
    }
  }
}

TEST(XmlGetPropInt, ReadsTheLeadingDecimalInteger) {
  // Reading stops at the first character that cannot continue the number: "0x1F" gives 0 from its
  // leading zero and "1.9" gives 1. Text with no number at all, such as "abc" or a lone space,
  // still counts as present and stores 0. Out-of-range values are clamped, so "2147483648" reads
  // as INT_MAX.
  const Row<int> rows[] = {
      {nullptr, false, 0},
      {"", false, 0},
      {"12", true, 12},
      {"12abc", true, 12},
      {" 7", true, 7},
      {"  \t7 ", true, 7},
      {"+5", true, 5},
      {"-3", true, -3},
      {"007", true, 7},
      {"1.9", true, 1},
      {"0x1F", true, 0},
      {"abc", true, 0},
      {" ", true, 0},
      {"-", true, 0},
      {"2147483647", true, INT_MAX},
      {"2147483648", true, INT_MAX},
      {"99999999999999999999", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"-2147483649", true, INT_MIN},
  };
  checkRows(std::begin(rows), std::end(rows), -77, XmlUtils::parseIntText);
}

TEST(XmlGetPropDouble, ReadsTheLeadingDecimalNumber) {
  // The comma in "1,5" ends the number, leaving 1. Hexadecimal, "inf" and "nan" are not recognised
  // and give 0, while "1e400" is clamped to DBL_MAX rather than becoming infinity.
  const Row<double> rows[] = {
      {nullptr, false, 0},
      {"", false, 0},
      {"1.5e1", true, 15},
      {"1.5E1", true, 15},
      {" -2.25", true, -2.25},
      {".5", true, 0.5},
      {"+3.", true, 3},
      {"2.5mm", true, 2.5},
      {"1,5", true, 1},
      {"abc", true, 0},
      // An incomplete exponent makes the whole extraction fail, which stores 0.
      {"1e", true, 0},
      {"1e+", true, 0},
      {"inf", true, 0},
      {"nan", true, 0},
      {"0x10", true, 0},
      {"1e400", true, DBL_MAX},
      {"-1e400", true, -DBL_MAX},
  };
  checkRows(std::begin(rows), std::end(rows), -77.0, XmlUtils::parseDoubleText);
}

TEST(XmlGetPropBool, ReadsTheWordsTrueAndFalseInAnyCase) {
  // Only the words count, so "1" is present but reads as false. Matching ends with the word, which
  // is why "truex" is true.
  const Row<bool> rows[] = {
      {nullptr, false, false}, {"", false, false},    {"true", true, true},  {"True", true, true},
      {"TRUE", true, true},    {" true", true, true}, {"truex", true, true}, {"false", true, false},
      {"FALSE", true, false},  {"1", true, false},    {"0", true, false},    {"yes", true, false},
      {"t", true, false},
  };
  checkRows(std::begin(rows), std::end(rows), true, XmlUtils::parseBoolText);
  // A value read as false really is written.
  bool value = true;
  EXPECT_TRUE(XmlUtils::xmlGetProp<bool>(Element("1").node(), "v", &value));
  EXPECT_FALSE(value);
}

// The readers' rule as it reads: a formatted extraction of the value from a stream over the
// lower-cased text in the "C" locale, booleans as words.
template <typename T>
bool extracted(const std::string& text, T* value) {
  // Returning before the store keeps the caller's value for empty text, the one case reported as
  // absent.
  if (text.empty()) return false;
  std::string lower = text;
  // With boolalpha the stream matches "true" and "false" exactly, so "TRUE" would fail without
  // this step. Only ASCII letters change.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::istringstream stream(lower);
  // A new stream takes the global locale, which a host may have changed; imbuing the classic one
  // fixes "." as the decimal point.
  stream.imbue(std::locale::classic());
  stream.setf(std::ios_base::boolalpha);
  // Zero-initialised because text of nothing but whitespace ends the extraction before it stores
  // anything. The result is then copied whether or not the extraction succeeded, so a failed read
  // still yields 0, false or the clamped limit.
  T parsed{};
  stream >> parsed;
  *value = parsed;
  return true;
}

// Every text of up to three characters over an alphabet of what numbers and booleans are made
// of, texts known to be odd, and longer texts drawn from the alphabet.
std::vector<std::string> readerTexts() {
  static const std::string kAlphabet = " \t+-.0159eExXtTrRuUfFalsn";
  // The "\xa0" literal is split from "5" because a hex escape would otherwise take the digit as
  // well. The two texts built from 400 zeros are 1e400 and 1e-401 written out in full, beyond the
  // range of double at either end.
  std::vector<std::string> texts = {" 1",
                                    "1 ",
                                    "+1",
                                    "0x10",
                                    "1e3",
                                    "inf",
                                    "nan",
                                    "1.5.2",
                                    "",
                                    "-0",
                                    "-0.0",
                                    "00012",
                                    "1e-400",
                                    "-1e-400",
                                    "4.9e-324",
                                    "2.4e-324",
                                    "2.2250738585072011e-308",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "1e309",
                                    "-1e309",
                                    "123456789012345678901234567890",
                                    "0.1",
                                    "3.14159265358979323846264338327950288",
                                    "1E5",
                                    "1e+5",
                                    "1e-5",
                                    "1e+",
                                    "1e-",
                                    ".",
                                    "-.",
                                    "+.5",
                                    "5.",
                                    ".e1",
                                    "1.e1",
                                    "1e1.5",
                                    "1e1e1",
                                    "--1",
                                    "+-1",
                                    "- 1",
                                    "2147483647",
                                    "2147483648",
                                    "-2147483648",
                                    "-2147483649",
                                    "99999999999999999999",
                                    "-99999999999999999999",
                                    "\v5",
                                    "\f5",
                                    "\r\n7",
                                    "\xa0"
                                    "5",
                                    "0000000000000000000000001.5",
                                    "1" + std::string(400, '0'),
                                    "0." + std::string(400, '0') + "1",
                                    "TRUE",
                                    "True",
                                    "tRuE",
                                    "truex",
                                    " true",
                                    "t rue",
                                    "false",
                                    "FALSE",
                                    "fals",
                                    "1",
                                    "0",
                                    "yes",
                                    "\ttrue",
                                    "on",
                                    "1,5",
                                    "1_000"};
  // Holds every text of the previous length. Each round appends each of the 25 characters to each
  // of them, giving 25, 625 and then 15625 texts.
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> next;
    for (const std::string& text : level) {
      for (char c : kAlphabet) next.push_back(text + c);
    }
    // Must come before the swap, after which next holds the shorter texts.
    texts.insert(texts.end(), next.begin(), next.end());
    level.swap(next);
  }
  std::uint32_t state = 12345;  // a fixed draw, the same on every run
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    state = state * 1664525u + 1013904223u;
    // The length is fixed once, between 4 and 24, although state keeps changing inside the loop.
    for (std::uint32_t length = 4 + state % 21; text.size() < length;) {
      state = state * 1664525u + 1013904223u;
      // Takes the upper bits, since the low bits of a generator modulo a power of two repeat after
      // short cycles.
      text += kAlphabet[(state >> 16) % kAlphabet.size()];
    }
    texts.push_back(text);
  }
  return texts;
}

template <typename T>
void expectReadAsExtracted(const std::string& text, bool (*parse)(const std::string&, T*)) {
  T value{};
  T expected{};
  std::memset(&value, 0x5a, sizeof value);  // a value the reader must overwrite or keep
  // Both values start with identical bytes, so for empty text they match only if the reader left
  // its own alone.
  std::memcpy(&expected, &value, sizeof value);
  const bool present = parse(text, &value);
  // This call also fills expected, so it has to run before the byte comparison.
  EXPECT_EQ(present, extracted(text, &expected)) << "\"" << text << "\"";
  // Comparing bytes tells -0.0 from 0.0, which == would treat as equal; "-0" is among the texts.
  EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
      << "\"" << text << "\": " << value << " where the extraction gives " << expected;
}

TEST(XmlAttributeReaders, ReadEveryTextAsTheStreamExtractionDoes) {
  for (const std::string& text : readerTexts()) {
    // Every text goes to all three readers, so each also meets input meant for another type, such
    // as "true" read as an integer.
    expectReadAsExtracted(text, XmlUtils::parseIntText);
    expectReadAsExtracted(text, XmlUtils::parseDoubleText);
    expectReadAsExtracted(text, XmlUtils::parseBoolText);
    if (::testing::Test::HasFailure()) break;  // one text's report, not thousands
  }
}

TEST(XmlGetProp, ANullNodeIsAbsent) {
  // Non-zero starting values make a stored zero or false visible.
  int integer = 3;
  double number = 3;
  bool flag = true;
  EXPECT_FALSE(XmlUtils::xmlGetProp<int>(nullptr, "v", &integer));
  EXPECT_FALSE(XmlUtils::xmlGetProp<double>(nullptr, "v", &number));
  EXPECT_FALSE(XmlUtils::xmlGetProp<bool>(nullptr, "v", &flag));
  EXPECT_EQ(integer, 3);
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(flag);
}

TEST(XmlGetProp, ReadsNumbersTheSameWayWhateverTheProcessLocale) {
  test_support::CommaDecimalLocale locale;
  if (!locale.available()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // A fresh thread as well, so that per-thread reader state is built under the locale.
  for (bool freshThread : {false, true}) {
    SCOPED_TRACE(freshThread ? "fresh thread" : "this thread");
    double number = 0;
    double comma = 0;
    int grouped = 0;
    double required = 0;
    auto read = [&] {
      XmlUtils::parseDoubleText("1.5", &number);
      // A reader that followed the global locale would take the comma as the decimal point and
      // give 2.5.
      XmlUtils::parseDoubleText("2,5", &comma);
      // Where "." groups digits, as in German, a locale-dependent reader could give 1000 instead
      // of stopping at 1.
      XmlUtils::parseIntText("1.000", &grouped);
      required = sensorbase::stod("0.25");
    };
    if (freshThread) {
      // Joining first makes the thread's writes to the captured locals complete before they are
      // checked.
      std::thread(read).join();
    } else {
      read();
    }
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(comma, 2);
    EXPECT_EQ(grouped, 1);
    EXPECT_EQ(required, 0.25);
  }
}

}  // namespace
