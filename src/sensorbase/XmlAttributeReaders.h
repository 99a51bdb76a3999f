#pragma once

#include <string>

#include "xmlutils/XmlUtils.h"

// The number and boolean readers of KOR attributes. One reading rule for all:
// a missing or empty attribute is absent (false, value untouched); any other
// text is present (true) and is read like a formatted stream extraction from
// the lower-cased text in the "C" locale: leading white space skipped, the
// longest leading value taken, the rest ignored. A text without a value gives
// 0, 0.0 or false. Integers are decimal, out-of-range integers give the
// nearest int limit; booleans are the words "true" and "false" in any case
// (the digits 1 and 0 are not booleans).
namespace XmlUtils {

bool parseIntText(const std::string& text, int* value);
bool parseDoubleText(const std::string& text, double* value);
bool parseBoolText(const std::string& text, bool* value);

template <>
bool xmlGetProp<int>(const xmlNode* node, const char* name, int* value);
template <>
bool xmlGetProp<double>(const xmlNode* node, const char* name, double* value);
template <>
bool xmlGetProp<bool>(const xmlNode* node, const char* name, bool* value);

}  // namespace XmlUtils
