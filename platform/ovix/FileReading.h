#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "objectmodel/Api.h"

namespace ovix {

// Reads the whole file into *bytes. Returns why it could not, or the empty
// text on success: the system's text when the file cannot be opened or read
// or is a directory, "not a regular file" for pipes, devices and sockets
// (refused without blocking on them), "file larger than 2 GiB".
OVIX_API std::string readRegularFile(const std::string& fileName, std::string* bytes);

struct OVIX_API XmlDocumentFree {
  void operator()(xmlDoc* document) const;
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;

// Why readXmlFile gave no document.
struct XmlFileFailure {
  bool unreadable = false;  // readRegularFile failed; otherwise not well-formed XML
  std::string reason;       // readRegularFile's text, or "line N: <parser message>", or empty
};

// Reads and parses an XML file of the experiment. The parser never touches the
// network, loads no external DTD and substitutes no entities; libxml2's
// default size, depth and amplification limits hold, and its messages are not
// printed. Null, with *failure filled, when the file cannot be read or is not
// well-formed XML. Throws std::bad_alloc when no parser can be made.
OVIX_API XmlDocument readXmlFile(const std::string& fileName, XmlFileFailure* failure);

}  // namespace ovix
