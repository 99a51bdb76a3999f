/*
 * Checks the XML reading helpers against small documents parsed in memory with libxml2. Each
 * document mixes the wanted elements or attributes with near matches, such as nested elements,
 * comments, other letter case and longer names, so that a lookup that is too loose gives a wrong
 * id or text. Nodes belong to the Document they came from, so a test keeps it alive while it uses
 * them and asserts parsed() before it looks at the root.
 */
#include "xmlutils/XmlUtils.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <string>

namespace {

using XmlUtils::xmlGetFirstChildNode;
using XmlUtils::xmlGetNextSimilarNode;
using XmlUtils::xmlGetProp;
using XmlUtils::xmlGetPropAsString;
using XmlUtils::xmlNodeGetContentAsString;

// libxml2 strings are made of unsigned char, so plain literals need this cast.
const unsigned char* name(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// A document parsed as the KOR loader parses it: entities are left as references.
class Document {
 public:
  // XML_PARSE_NOENT is left out on purpose of the test: with it libxml2 would substitute entities
  // while parsing, and the entity test would no longer see any references.
  explicit Document(const std::string& text)
      : document_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  xmlFreeDoc) {}
  xmlNode* root() const { return xmlDocGetRootElement(document_.get()); }
  bool parsed() const { return document_ != nullptr; }

 private:
  // Frees the whole tree, so a node pointer must not outlive its Document. When parsing failed the
  // pointer is null and unique_ptr does not call the deleter.
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document_;
};

std::string attribute(const xmlNode* node, const char* attributeName) {
  return xmlGetPropAsString(node, name(attributeName));
}

TEST(XmlReaders, AnswerANullNodeWithNothing) {
  EXPECT_EQ(xmlGetFirstChildNode(nullptr, "a"), nullptr);
  EXPECT_EQ(xmlGetNextSimilarNode(nullptr), nullptr);
  EXPECT_EQ(xmlGetPropAsString(nullptr, name("a")), "");
  std::string text = "kept";
  // A failed read returns false and leaves the output untouched, so a caller can preset a default.
  EXPECT_FALSE(xmlGetProp<std::string>(nullptr, "a", &text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(xmlNodeGetContentAsString(nullptr), "");
  // Chained lookups through missing elements end in null, not a crash.
  Document document("<r/>");
  ASSERT_TRUE(document.parsed());
  EXPECT_EQ(xmlGetFirstChildNode(xmlGetFirstChildNode(document.root(), "missing"), "x"), nullptr);
}

TEST(XmlGetFirstChildNode, FindsTheFirstDirectChildElementOfThatName) {
  // Several decoys stand before the expected match: a comment, a processing instruction and a
  // CDATA section that all read "b", and a `b` nested inside `a`. Only a search limited to direct
  // child elements arrives at id 2.
  Document document(
      "<r>text<!--b--><?b pi?><a id='1'><b id='nested'/></a><![CDATA[b]]><b id='2'/>"
      "<B id='upper'/><b id='3'/></r>");
  ASSERT_TRUE(document.parsed());
  xmlNode* b = xmlGetFirstChildNode(document.root(), "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type, XML_ELEMENT_NODE);
  EXPECT_EQ(attribute(b, "id"), "2");
  EXPECT_EQ(attribute(xmlGetFirstChildNode(document.root(), "B"), "id"), "upper");
  EXPECT_EQ(xmlGetFirstChildNode(document.root(), "c"), nullptr);
  // A prefix of a name is not that name.
  EXPECT_EQ(xmlGetFirstChildNode(document.root(), ""), nullptr);
  EXPECT_EQ(xmlGetFirstChildNode(document.root(), "bb"), nullptr);
}

TEST(XmlGetNextSimilarNode, SkipsOtherNamesAndNonElements) {
  Document document(
      "<r><b id='1'/>t<!--b--><c/><B/><b id='2'><b id='child'/></b><bb/><b id='3'/></r>");
  ASSERT_TRUE(document.parsed());
  std::string ids;
  // This is the intended way to walk elements of one name. The `b` with id "child" lies a level
  // deeper, so it adds nothing to the list.
  for (xmlNode* b = xmlGetFirstChildNode(document.root(), "b"); b != nullptr;
       b = xmlGetNextSimilarNode(b)) {
    ids += attribute(b, "id") + ";";
  }
  EXPECT_EQ(ids, "1;2;3;");
  // A text node has no similar sibling.
  EXPECT_EQ(xmlGetNextSimilarNode(document.root()->children->next), nullptr);
}

TEST(XmlAttributeText, TellsAMissingAttributeFromAnEmptyOne) {
  Document document("<r empty='' blank=' ' value='a b' Value='upper'/>");
  ASSERT_TRUE(document.parsed());
  const struct {
    const char* attribute;
    bool present;
    const char* text;
  } rows[] = {
      {"empty", true, ""},      {"blank", true, " "},   {"value", true, "a b"},
      {"Value", true, "upper"}, {"missing", false, ""}, {"VALUE", false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attribute);
    // Both an empty and a missing attribute read as "" here, so only the result of xmlGetProp
    // below can tell them apart.
    EXPECT_EQ(attribute(document.root(), row.attribute), row.text);
    std::string text = "kept";
    EXPECT_EQ(xmlGetProp<std::string>(document.root(), row.attribute, &text), row.present);
    EXPECT_EQ(text, row.present ? row.text : "kept");
  }
}

TEST(XmlNodeGetContentAsString, JoinsTextAndCdataOfTheWholeSubtree) {
  Document document(
      "<r>a<![CDATA[<b>&amp;]]><!--comment--><?pi ignored?><c>d<e>f</e></c>&lt;g&#65;</r>");
  ASSERT_TRUE(document.parsed());
  // The pieces are "a", the CDATA text "<b>&amp;" taken literally, "df" from the nested elements,
  // then "<", "g" and "A" from the escapes. The comment and the processing instruction add
  // nothing.
  EXPECT_EQ(xmlNodeGetContentAsString(document.root()), "a<b>&amp;df<gA");
  EXPECT_EQ(xmlNodeGetContentAsString(xmlGetFirstChildNode(document.root(), "c")), "df");
  EXPECT_EQ(xmlNodeGetContentAsString(document.root()->children), "a");
}

TEST(XmlReaders, NeverExpandEntityReferences) {
  Document document(
      "<!DOCTYPE r [<!ENTITY e 'EXPANDED'><!ENTITY nested '&e;&e;'>]>"
      "<r attr='x&e;y&nested;z'>x&e;y<c>&nested;</c>z</r>");
  ASSERT_TRUE(document.parsed());
  // Each reference contributes an empty piece: x, y and z remain, and `c`, which holds just a
  // reference, gives nothing.
  EXPECT_EQ(xmlNodeGetContentAsString(document.root()), "xyz");
  EXPECT_EQ(attribute(document.root(), "attr"), "xyz");
  std::string text;
  // An attribute containing references still counts as present.
  EXPECT_TRUE(xmlGetProp<std::string>(document.root(), "attr", &text));
  EXPECT_EQ(text, "xyz");
}

}  // namespace
