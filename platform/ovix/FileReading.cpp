#include "ovix/FileReading.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace ovix {
namespace {

struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

}  // namespace

std::string readRegularFile(const std::string& fileName, std::string* bytes) {
  // Non-blocking, so that opening a named pipe cannot hang; it is refused below.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int fd = file.fd;
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  // Devices and pipes could stream without end.
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (status.st_size > INT_MAX) return "file larger than 2 GiB";
  bytes->clear();
  bytes->reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (count == 0) break;
    bytes->append(buffer, static_cast<size_t>(count));
    if (bytes->size() > INT_MAX) return "file larger than 2 GiB";
  }
  return {};
}

void XmlDocumentFree::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

XmlDocument readXmlFile(const std::string& fileName, XmlFileFailure* failure) {
  std::string bytes;
  std::string reason = readRegularFile(fileName, &bytes);
  if (!reason.empty()) {
    *failure = {true, reason};
    return nullptr;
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
  XmlDocument document(xmlCtxtReadMemory(context.get(), bytes.data(),
                                         static_cast<int>(bytes.size()), fileName.c_str(), nullptr,
                                         options));
  if (!document || !context->wellFormed) {
    *failure = {false, {}};
    const xmlError* error = xmlCtxtGetLastError(context.get());
    if (error && error->message) {
      std::string text = error->message;
      text.erase(text.find_last_not_of(" \t\r\n") + 1);  // libxml2 ends it with a line end
      failure->reason = "line " + std::to_string(error->line) + ": " + text;
    }
    return nullptr;
  }
  return document;
}

}  // namespace ovix
