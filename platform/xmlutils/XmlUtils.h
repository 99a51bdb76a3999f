#pragma once

#include <libxml/tree.h>

#include <string>

#define XMLUTILS_API __attribute__((visibility("default")))

// Readers over libxml2 element trees. Every reader answers a null node with
// null, false or the empty text, so lookups can be chained without checks.
// Element and attribute names are compared byte for byte (case-sensitive,
// namespaces ignored). Entity references are never expanded: only literal
// text counts, which keeps reading bounded whatever a document declares.
namespace XmlUtils {

// The first child element of parent named name, or null.
XMLUTILS_API xmlNode* xmlGetFirstChildNode(const xmlNode* parent, const char* name);

// The next sibling element with the same name as node, or null.
XMLUTILS_API xmlNode* xmlGetNextSimilarNode(const xmlNode* node);

// The text of the attribute, or the empty text when the node has no such attribute.
XMLUTILS_API std::string xmlGetPropAsString(const xmlNode* node, const unsigned char* name);

// Reads the attribute name of node into *value. Returns whether the attribute
// counts as present; *value is only written when it does. The text reader is
// defined here; the number and boolean readers belong to their users.
template <typename T>
bool xmlGetProp(const xmlNode* node, const char* name, T* value);

// Text: present when the node has the attribute, even with an empty text.
template <>
XMLUTILS_API bool xmlGetProp<std::string>(const xmlNode* node, const char* name,
                                          std::string* value);

// The concatenated text and CDATA content of node and its descendants.
XMLUTILS_API std::string xmlNodeGetContentAsString(const xmlNode* node);

}  // namespace XmlUtils
