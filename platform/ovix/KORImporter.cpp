#include "ovix/KORImporter.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "ovix/FileReading.h"
#include "xmlutils/XmlUtils.h"

namespace ovix {
namespace {

std::string trimmed(const std::string& text) {
  const char* kSpace = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::string describe(const xmlNode* element, const char* attribute) {
  std::string where = "\"";
  where += element && element->name ? reinterpret_cast<const char*>(element->name) : "?";
  where += "\" attribute \"";
  where += attribute;
  where += "\"";
  return where;
}

// The decimal point is "." whatever locale the host process has set.
locale_t classicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Reads a number attribute; false when it is missing or empty.
bool readNumber(const xmlNode* element, const char* attribute, double* value) {
  std::string text;
  if (!XmlUtils::xmlGetProp<std::string>(element, attribute, &text)) return false;
  std::string number = trimmed(text);
  if (number.empty()) return false;
  const char* begin = number.c_str();
  char* end = nullptr;
  errno = 0;
  double parsed = strtod_l(begin, &end, classicLocale());
  // strtod also reads hexadecimal, "inf" and "nan"; only plain decimals count.
  bool plain = number.find_first_not_of("0123456789+-.eE") == std::string::npos;
  if (!plain || end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) {
    throw std::invalid_argument(describe(element, attribute) + " is not a number: \"" + text +
                                "\"");
  }
  *value = parsed;
  return true;
}

double degreesToRadians(double degrees) { return degrees * 3.141592653589793 / 180; }

}  // namespace

KORImporter::KORImporter() = default;
KORImporter::~KORImporter() = default;

namespace {

zel::Error parseAndImport(KORImporter& importer, const std::string& fileName,
                          zel::EncodedData* encoded) {
  XmlFileFailure failure;
  XmlDocument document = readXmlFile(fileName, &failure);
  if (!document && failure.unreadable) {
    return zel::Error(KORImporter::kFileUnreadable,
                      "Cannot read KOR file \"" + fileName + "\": " + failure.reason);
  }
  if (!document) {
    std::string message = "KOR file \"" + fileName + "\" is not well-formed XML";
    if (!failure.reason.empty()) message += ": " + failure.reason;
    return zel::Error(KORImporter::kFileNotWellFormed, message);
  }
  return importer.importDocument(document.get(), encoded);
}

}  // namespace

zel::Error KORImporter::loadKORFile(const std::string& fileName, zel::EncodedData* encoded) {
  // Whatever escapes (an import's exception, memory running out) becomes an
  // error result: the caller is a configuration call that must not throw.
  try {
    return parseAndImport(*this, fileName, encoded);
  } catch (const std::exception& exception) {
    return zel::Error(kImportFailed,
                      "Import of KOR file \"" + fileName + "\" failed: " + exception.what());
  } catch (...) {
    return zel::Error(kImportFailed,
                      "Import of KOR file \"" + fileName + "\" failed: unknown exception");
  }
}

void parseColor(const std::string& text, pb::Color* color) {
  std::string remaining = trimmed(text);
  if (remaining.empty()) return;
  int components[4] = {0, 0, 0, 0};
  int count = 0;
  size_t position = 0;
  bool valid = true;
  while (valid) {
    size_t comma = remaining.find(',', position);
    std::string part = trimmed(remaining.substr(position, comma - position));
    valid = count < 4 && !part.empty() && part.size() <= 3 &&
            part.find_first_not_of("0123456789") == std::string::npos;
    if (valid) {
      components[count] = std::atoi(part.c_str());
      valid = components[count] <= 255;
      ++count;
    }
    if (comma == std::string::npos) break;
    position = comma + 1;
  }
  if (!valid || count < 3) {
    throw std::invalid_argument("Colour \"" + text +
                                "\" is not \"R,G,B\" or \"R,G,B,A\" with components 0 to 255");
  }
  color->set_r(components[0]);
  color->set_g(components[1]);
  color->set_b(components[2]);
  if (count == 4) color->set_a(components[3]);
}

void parseVector3d(const xmlNode* element, pb::Vector3d* vector) {
  double value = 0;
  if (readNumber(element, "x", &value)) vector->set_x(value);
  if (readNumber(element, "y", &value)) vector->set_y(value);
  if (readNumber(element, "z", &value)) vector->set_z(value);
}

void parseOrientation(const xmlNode* element, pb::Orientation* orientation) {
  double value = 0;
  if (readNumber(element, "roll", &value)) orientation->set_roll(degreesToRadians(value));
  if (readNumber(element, "pitch", &value)) orientation->set_pitch(degreesToRadians(value));
  if (readNumber(element, "yaw", &value)) orientation->set_yaw(degreesToRadians(value));
}

}  // namespace ovix
