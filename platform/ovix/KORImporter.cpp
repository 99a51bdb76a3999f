/*
 * Reads an XML file into memory, parses it with libxml2 and hands the tree to the virtual
 * importDocument. Control runs from loadKORFile, which turns escaping exceptions into error
 * results, through parseAndImport to the derived class. The value parsers at the end can be called
 * from such an import: they throw std::invalid_argument on malformed text, which loadKORFile
 * reports as kImportFailed if the import lets it escape.
 */
#include "ovix/KORImporter.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "xmlutils/XmlUtils.h"

namespace ovix {
namespace {

// Closes the descriptor on every return path of readFile; the negative value of a failed open is
// skipped. Copying is deleted because two owners would close the same number twice.
struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

// Reads the whole file into *bytes; on failure returns the reason.
std::string readFile(const std::string& fileName, std::string* bytes) {
  // Non-blocking, so that opening a named pipe cannot hang; it is refused below.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int fd = file.fd;
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  // The returned text is built before the destructor of file runs, so its close cannot change the
  // errno reported here.
  if (::fstat(fd, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  // Devices and pipes could stream without end.
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  // The limit is INT_MAX because parseAndImport passes the size to libxml2 as an int; below it the
  // cast loses nothing.
  if (status.st_size > INT_MAX) return "file larger than 2 GiB";
  bytes->clear();
  // Only a reservation: the loop reads until end of file, whatever size fstat gave.
  bytes->reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      // A signal arrived before any byte was read, so repeating the read loses nothing.
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (count == 0) break;
    bytes->append(buffer, static_cast<size_t>(count));
    // Checked again because the file may grow after fstat.
    if (bytes->size() > INT_MAX) return "file larger than 2 GiB";
  }
  return {};
}

// Once first is found, last exists too: " 1.5\n" gives first 1, last 3 and so the three characters
// "1.5".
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
  // Created on first use, once even with several threads, and kept for the life of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Reads a number attribute; false when it is missing or empty.
bool readNumber(const xmlNode* element, const char* attribute, double* value) {
  std::string text;
  if (!XmlUtils::xmlGetProp<std::string>(element, attribute, &text)) return false;
  // A value of blanks alone counts as empty. The untrimmed text is kept for the error message.
  std::string number = trimmed(text);
  if (number.empty()) return false;
  const char* begin = number.c_str();
  char* end = nullptr;
  // strtod_l sets errno on a range error but does not clear it on success, so an older ERANGE
  // would reject a good number.
  errno = 0;
  double parsed = strtod_l(begin, &end, classicLocale());
  // strtod also reads hexadecimal, "inf" and "nan"; only plain decimals count.
  bool plain = number.find_first_not_of("0123456789+-.eE") == std::string::npos;
  // The character filter alone is not enough: "1.5-2" passes it but parsing stops at the second
  // sign, and "1e999" passes it but overflows.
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

// Failures to read or parse come back as errors, while std::bad_alloc and the importer's
// exceptions pass through; loadKORFile catches them.
zel::Error parseAndImport(KORImporter& importer, const std::string& fileName,
                          zel::EncodedData* encoded) {
  std::string bytes;
  std::string reason = readFile(fileName, &bytes);
  if (!reason.empty()) {
    return zel::Error(KORImporter::kFileUnreadable,
                      "Cannot read KOR file \"" + fileName + "\": " + reason);
  }

  static std::once_flag initialized;
  std::call_once(initialized, xmlInitParser);
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(),
                                                                     xmlFreeParserCtxt);
  if (!context) throw std::bad_alloc();
  // No network, no entity substitution, no DTD loading or defaulted attributes;
  // no XML_PARSE_HUGE, so libxml2's size, depth and amplification limits hold.
  // Errors are collected in the context instead of being printed. The
  // document is only read, so short texts may be stored compactly.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
      xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                        fileName.c_str(), nullptr, options),
      xmlFreeDoc);
  if (!document || !context->wellFormed) {
    std::string message = "KOR file \"" + fileName + "\" is not well-formed XML";
    const xmlError* error = xmlCtxtGetLastError(context.get());
    if (error && error->message) {
      // libxml2 ends its messages with a line break, which trimmed removes.
      message += ": line " + std::to_string(error->line) + ": " + trimmed(error->message);
    }
    return zel::Error(KORImporter::kFileNotWellFormed, message);
  }
  bytes = std::string();
  // The tree is freed when this returns, so an import must copy whatever it keeps from it.
  return importer.importDocument(document.get(), encoded);
}

}  // namespace

zel::Error KORImporter::loadKORFile(const std::string& fileName, zel::EncodedData* encoded) {
  // Whatever escapes (an import's exception, memory running out) becomes an
  // error result: the caller is a configuration call that must not throw.
  try {
    // An error that the import returns, rather than throws, reaches the caller unchanged.
    return parseAndImport(*this, fileName, encoded);
  } catch (const std::exception& exception) {
    return zel::Error(kImportFailed,
                      "Import of KOR file \"" + fileName + "\" failed: " + exception.what());
  } catch (...) {
    return zel::Error(kImportFailed,
                      "Import of KOR file \"" + fileName + "\" failed: unknown exception");
  }
}

// All components are checked before the first setter runs, so a throw leaves *color as it was.
// "255, 128,0" gives count 3 and sets r, g and b.
void parseColor(const std::string& text, pb::Color* color) {
  std::string remaining = trimmed(text);
  if (remaining.empty()) return;
  int components[4] = {0, 0, 0, 0};
  int count = 0;
  size_t position = 0;
  bool valid = true;
  while (valid) {
    size_t comma = remaining.find(',', position);
    // Without a further comma the length is huge and substr stops at the end of the text. After a
    // trailing comma, as in "1,2,3,", position equals the size, the part is empty and the text is
    // refused.
    std::string part = trimmed(remaining.substr(position, comma - position));
    // Testing count first keeps the index below within the array; at most three digits keep atoi
    // from overflowing. So "0255" is refused for its length and "256" by the range check.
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
  // With three components the alpha already in *color stays.
  if (count == 4) color->set_a(components[3]);
}

// Each field is stored as soon as it is read: a malformed "y" throws with x already set.
void parseVector3d(const xmlNode* element, pb::Vector3d* vector) {
  double value = 0;
  if (readNumber(element, "x", &value)) vector->set_x(value);
  if (readNumber(element, "y", &value)) vector->set_y(value);
  if (readNumber(element, "z", &value)) vector->set_z(value);
}

// Stores field by field like parseVector3d; a yaw of 90 becomes about 1.5708.
void parseOrientation(const xmlNode* element, pb::Orientation* orientation) {
  double value = 0;
  if (readNumber(element, "roll", &value)) orientation->set_roll(degreesToRadians(value));
  if (readNumber(element, "pitch", &value)) orientation->set_pitch(degreesToRadians(value));
  if (readNumber(element, "yaw", &value)) orientation->set_yaw(degreesToRadians(value));
}

}  // namespace ovix
