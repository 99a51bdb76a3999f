#include "sensorbase/XmlAttributeReaders.h"

#include <locale>
#include <sstream>

namespace XmlUtils {
namespace {

template <typename T>
bool extract(const std::string& text, T* value) {
  if (text.empty()) return false;
  // A stream per thread, reset for every text: building a stream (and its
  // locale) per attribute would cost more than the rest of the import.
  thread_local std::string lowered;
  thread_local std::istringstream stream = [] {
    std::istringstream fresh;
    fresh.imbue(std::locale::classic());
    fresh.setf(std::ios_base::boolalpha);
    return fresh;
  }();
  lowered.assign(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  stream.clear();
  stream.str(lowered);
  T parsed{};
  stream >> parsed;
  *value = parsed;
  return true;
}

}  // namespace

bool parseIntText(const std::string& text, int* value) { return extract(text, value); }
bool parseDoubleText(const std::string& text, double* value) { return extract(text, value); }
bool parseBoolText(const std::string& text, bool* value) { return extract(text, value); }

template <>
bool xmlGetProp<int>(const xmlNode* node, const char* name, int* value) {
  return parseIntText(xmlGetPropAsString(node, reinterpret_cast<const unsigned char*>(name)),
                      value);
}

template <>
bool xmlGetProp<double>(const xmlNode* node, const char* name, double* value) {
  return parseDoubleText(xmlGetPropAsString(node, reinterpret_cast<const unsigned char*>(name)),
                         value);
}

template <>
bool xmlGetProp<bool>(const xmlNode* node, const char* name, bool* value) {
  return parseBoolText(xmlGetPropAsString(node, reinterpret_cast<const unsigned char*>(name)),
                       value);
}

}  // namespace XmlUtils
