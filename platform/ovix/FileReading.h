#pragma once

#include <libxml/tree.h>

#include <functional>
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
  // readRegularFile's text, or the parser's error that made the file not well-formed, as
  // "line N: <message>", or empty.
  std::string reason;
};

// Reads and parses an XML file of the experiment. The parser never touches the
// network, loads no external DTD and substitutes no entities; libxml2's
// default size, depth and amplification limits hold, and its messages are not
// printed. Null, with *failure filled, when the file cannot be read or is not
// well-formed XML. Throws std::bad_alloc when no parser can be made.
OVIX_API XmlDocument readXmlFile(const std::string& fileName, XmlFileFailure* failure);

// Called while a document is parsed, for each of its elements as the end tag
// is read, with the element complete (attributes, content). Returning true
// drops the element, and everything before it under the same parent, from the
// document at once (not the root element): a reader that takes what it needs
// from elements as they end keeps the document small however long the file
// is. Elements inside the content of an entity are not passed; they are not
// part of the document.
using XmlElementHandler = std::function<bool(const xmlNode& element)>;

// readXmlFile, passing every element to handler as it ends. The handler also
// sees the elements of a file that turns out not to be well-formed further
// on; the result is null then, as readXmlFile's. An exception of the handler
// stops the parse and leaves this function.
OVIX_API XmlDocument readXmlFile(const std::string& fileName, XmlFileFailure* failure,
                                 const XmlElementHandler& handler);

}  // namespace ovix
