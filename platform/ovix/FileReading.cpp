#include "ovix/FileReading.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>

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

// What the parser's callbacks share: the handler (may be null), where to keep
// its exception until the parser has returned, and the fault that made the
// document not well-formed.
struct ElementHandling {
  xmlParserCtxtPtr context;
  const XmlElementHandler* handler;
  std::exception_ptr failure;
  bool hasFault = false;
  int faultLine = 0;
  std::string faultMessage;
};

// Keeps the last error raised while the document still counts as well-formed:
// the parser marks it not well-formed right after raising the error that
// makes it so. After that error the parser reads on and reports what follows
// from it (a missing quote spoils the rest of the tag, then the end tags), so
// its last error names a line far from the fault; errors before it (an ID
// given twice) leave the document well-formed.
void noteError(void* userData, xmlErrorPtr error) {
  auto* context = static_cast<xmlParserCtxtPtr>(userData);
  auto* handling = static_cast<ElementHandling*>(context->_private);
  // Entity content has a context of its own; the document's is the one that counts.
  if (error == nullptr || error->level < XML_ERR_ERROR || !handling->context->wellFormed) return;
  handling->hasFault = true;
  handling->faultLine = error->line;
  try {
    handling->faultMessage = error->message != nullptr ? error->message : "";
  } catch (...) {
    // The parser is C: nothing may pass through it. The message stays empty.
    handling->faultMessage.clear();
  }
}

void endElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                const xmlChar* uri) {
  auto* context = static_cast<xmlParserCtxtPtr>(userData);
  xmlNodePtr element = context->node;  // the element that ends
  xmlSAX2EndElementNs(userData, localName, prefix, uri);
  auto* handling = static_cast<ElementHandling*>(context->_private);
  // Entity content is parsed with a context of its own, into nodes of the entity.
  if (context != handling->context || element == nullptr || element->parent == nullptr ||
      handling->failure) {
    return;
  }
  bool drop = false;
  try {
    drop = (*handling->handler)(*element);
  } catch (...) {
    handling->failure = std::current_exception();
    xmlStopParser(context);
    return;
  }
  // The root element stays: the document keeps its other top-level nodes with it.
  xmlNodePtr parent = element->parent;
  if (!drop || parent->type != XML_ELEMENT_NODE) return;
  // The element is its parent's last child: its end tag was just read.
  xmlNodePtr dropped = parent->children;
  parent->children = element->next;
  if (element->next != nullptr) {
    element->next->prev = nullptr;
  } else {
    parent->last = nullptr;
  }
  element->next = nullptr;
  xmlFreeNodeList(dropped);
}

XmlDocument parseXmlFile(const std::string& fileName, XmlFileFailure* failure,
                         const XmlElementHandler* handler) {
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
  ElementHandling handling{context.get(), handler, nullptr, false, 0, {}};
  context->_private = &handling;
  context->sax->serror = noteError;
  if (handler != nullptr) context->sax->endElementNs = endElement;
  // No network, no entity substitution, no DTD loading or defaulted attributes;
  // no XML_PARSE_HUGE, so libxml2's size, depth and amplification limits hold.
  // Errors go to noteError instead of being printed. The
  // document is only read, so short texts may be stored compactly.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  XmlDocument document(xmlCtxtReadMemory(context.get(), bytes.data(),
                                         static_cast<int>(bytes.size()), fileName.c_str(), nullptr,
                                         options));
  if (handling.failure) std::rethrow_exception(handling.failure);
  if (!document || !context->wellFormed) {
    *failure = {false, {}};
    if (handling.hasFault) {
      std::string text = handling.faultMessage;
      text.erase(text.find_last_not_of(" \t\r\n") + 1);  // libxml2 ends it with a line end
      failure->reason = "line " + std::to_string(handling.faultLine) + ": " + text;
    }
    return nullptr;
  }
  return document;
}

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
  return parseXmlFile(fileName, failure, nullptr);
}

XmlDocument readXmlFile(const std::string& fileName, XmlFileFailure* failure,
                        const XmlElementHandler& handler) {
  return parseXmlFile(fileName, failure, &handler);
}

}  // namespace ovix
