#include "sensorbase/XmlAttributeReaders.h"

#include "sensorbase/NumberText.h"

namespace XmlUtils {

// The texts are read as the stream extraction reads them, without a stream, which took a fifth
// of the import's walk. Lower-casing changes nothing for numbers.

bool parseIntText(const std::string& text, int* value) {
  if (text.empty()) return false;
  *value = sensorbase::toIntOrZero(text);
  return true;
}

bool parseDoubleText(const std::string& text, double* value) {
  if (text.empty()) return false;
  *value = sensorbase::toDoubleOrZero(text);
  return true;
}

bool parseBoolText(const std::string& text, bool* value) {
  if (text.empty()) return false;
  *value = sensorbase::toBoolOrFalse(text);
  return true;
}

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
