/*
 * Looks up child elements and attributes by walking libxml2's linked lists directly, and gathers
 * their text into std::string. The public readers rest on the file-local helpers: hasName for
 * elements, findAttribute for attributes, appendText for nested content. Returned nodes still
 * belong to their document and must not be freed by the caller.
 */
#include "xmlutils/XmlUtils.h"

#include <cstring>

namespace XmlUtils {
namespace {

// The type is tested first because libxml2 gives text nodes a name too ("text"), which could
// otherwise match an element lookup.
bool hasName(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlAttr* findAttribute(const xmlNode* node, const char* name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || name == nullptr) return nullptr;
  // The first bytes compared here: a lookup passes most of an element's attributes (a sensor
  // has some seventy), and most differ there.
  for (const xmlAttr* attribute = node->properties; attribute != nullptr;
       attribute = attribute->next) {
    const char* attributeName = reinterpret_cast<const char*>(attribute->name);
    if (attributeName[0] == name[0] && std::strcmp(attributeName, name) == 0) return attribute;
  }
  return nullptr;
}

// Appends the literal text below first and its siblings; entity references
// are skipped, not expanded.
void appendText(const xmlNode* first, std::string* text) {
  for (const xmlNode* node = first; node != nullptr; node = node->next) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (node->content != nullptr) text->append(reinterpret_cast<const char*>(node->content));
        break;
      case XML_ELEMENT_NODE:
        // Descends before moving on, so text keeps document order: "a", an element holding "b",
        // then "c" give "abc".
        appendText(node->children, text);
        break;
      default:
        break;
    }
  }
}

std::string attributeText(const xmlAttr* attribute) {
  const xmlNode* value = attribute->children;
  // The usual case: one text node, read without building a list.
  if (value != nullptr && value->next == nullptr && value->type == XML_TEXT_NODE) {
    return value->content ? reinterpret_cast<const char*>(value->content) : "";
  }
  // Reached when the attribute has no child, which gives the empty text, or when its value is
  // split over several nodes, as around an entity reference.
  std::string text;
  appendText(value, &text);
  return text;
}

}  // namespace

xmlNode* xmlGetFirstChildNode(const xmlNode* parent, const char* name) {
  if (parent == nullptr || name == nullptr) return nullptr;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (hasName(child, name)) return child;
  }
  return nullptr;
}

xmlNode* xmlGetNextSimilarNode(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return nullptr;
  const char* name = reinterpret_cast<const char*>(node->name);
  // Starts after node, so a loop from xmlGetFirstChildNode through this function visits each match
  // once.
  for (xmlNode* sibling = node->next; sibling != nullptr; sibling = sibling->next) {
    if (hasName(sibling, name)) return sibling;
  }
  return nullptr;
}

std::string xmlGetPropAsString(const xmlNode* node, const unsigned char* name) {
  const xmlAttr* attribute = findAttribute(node, reinterpret_cast<const char*>(name));
  return attribute ? attributeText(attribute) : std::string();
}

template <>
bool xmlGetProp<std::string>(const xmlNode* node, const char* name, std::string* value) {
  const xmlAttr* attribute = findAttribute(node, name);
  if (attribute == nullptr) return false;
  *value = attributeText(attribute);
  return true;
}

std::string xmlNodeGetContentAsString(const xmlNode* node) {
  std::string text;
  if (node == nullptr) return text;
  // These nodes hold their text themselves, not in children; handing one to appendText would also
  // pull in the siblings after it.
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
    if (node->content != nullptr) text = reinterpret_cast<const char*>(node->content);
    return text;
  }
  appendText(node->children, &text);
  return text;
}

}  // namespace XmlUtils
