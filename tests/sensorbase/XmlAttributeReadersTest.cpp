#include "sensorbase/XmlAttributeReaders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <thread>

#include "sensorbase/NumberText.h"
#include "support/CommaDecimalLocale.h"

namespace {

// One element, with the attribute "v" set to text unless text is null.
class Element {
 public:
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

template <typename T>
void checkRows(const Row<T>* begin, const Row<T>* end, T untouched,
               bool (*parse)(const std::string&, T*)) {
  for (const Row<T>* row = begin; row != end; ++row) {
    SCOPED_TRACE(row->text ? "\"" + std::string(row->text) + "\"" : "no attribute");
    T value = untouched;
    EXPECT_EQ(XmlUtils::xmlGetProp<T>(Element(row->text).node(), "v", &value), row->present);
    EXPECT_EQ(value, row->present ? row->value : untouched);
    if (row->text != nullptr) {
      T parsed = untouched;
      EXPECT_EQ(parse(row->text, &parsed), row->present);
      EXPECT_EQ(parsed, value);
    }
  }
}

TEST(XmlGetPropInt, ReadsTheLeadingDecimalInteger) {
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

TEST(XmlGetProp, ANullNodeIsAbsent) {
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
      XmlUtils::parseDoubleText("2,5", &comma);
      XmlUtils::parseIntText("1.000", &grouped);
      required = sensorbase::stod("0.25");
    };
    if (freshThread) {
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
