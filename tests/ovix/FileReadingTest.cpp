#include "ovix/FileReading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using testing::ElementsAre;

std::string text(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

std::string attribute(const xmlNode& element, const char* name) {
  xmlChar* value = xmlGetNoNsProp(&element, BAD_CAST name);
  std::string result = text(value);
  xmlFree(value);
  return result;
}

class ReadXmlFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& content) {
    const std::string path = directory.file("file.xml");
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  test_support::TempDir directory;
  ovix::XmlFileFailure failure;
};

TEST_F(ReadXmlFileTest, AHandlerSeesEachElementAsItEndsAndDropsWhatItTook) {
  const std::string path = write(
      "<!DOCTYPE r [<!ENTITY e \"<item n='in entity'/>\">]>"
      "<r><list>text<item n='1'/><!-- c --><item n='2'><item n='nested'/></item>&e;<keep/>"
      "</list><item n='top'/></r>");
  std::vector<std::string> seen;
  const ovix::XmlDocument document = ovix::readXmlFile(path, &failure, [&](const xmlNode& element) {
    const bool top = element.parent->type != XML_ELEMENT_NODE;
    seen.push_back(text(element.name) + " " + attribute(element, "n") + " in " +
                   (top ? "document" : text(element.parent->name)));
    // Takes the items of the list; asks to drop the root too, which stays.
    return (text(element.name) == "item" && text(element.parent->name) == "list") ||
           text(element.name) == "r";
  });
  ASSERT_TRUE(document);
  EXPECT_THAT(seen, ElementsAre("item 1 in list", "item nested in item", "item 2 in list",
                                "keep  in list", "list  in r", "item top in r", "r  in document"));

  // What came before the last item taken is gone; the rest is as parsed.
  const xmlNode* root = xmlDocGetRootElement(document.get());
  ASSERT_NE(root, nullptr);
  const xmlNode* list = root->children;
  ASSERT_EQ(text(list->name), "list");
  std::vector<std::string> left;
  for (const xmlNode* child = list->children; child != nullptr; child = child->next) {
    left.push_back(text(child->name));
  }
  EXPECT_THAT(left, ElementsAre("e", "keep"));
  EXPECT_EQ(list->last->prev, list->children);
  EXPECT_EQ(text(list->next->name), "item");
}

TEST_F(ReadXmlFileTest, AHandlersExceptionStopsTheParseAndLeaves) {
  const std::string path = write("<r><a/><b/><c/></r>");
  std::vector<std::string> seen;
  EXPECT_THROW(ovix::readXmlFile(path, &failure,
                                 [&](const xmlNode& element) -> bool {
                                   seen.push_back(text(element.name));
                                   if (seen.size() == 2) throw std::length_error("enough");
                                   return true;
                                 }),
               std::length_error);
  EXPECT_THAT(seen, ElementsAre("a", "b"));

  // A file that is not well-formed further on: its elements were seen, and no document.
  seen.clear();
  const std::string broken = write("<r><a/><b/>");
  EXPECT_FALSE(ovix::readXmlFile(broken, &failure, [&](const xmlNode& element) {
    seen.push_back(text(element.name));
    return true;
  }));
  EXPECT_FALSE(failure.unreadable);
  EXPECT_THAT(seen, ElementsAre("a", "b"));
}

// The parser reads on past the fault and reports what follows from it; the reason names the
// fault itself, the line and message xmllint names first, with and without an element handler.
// An error that leaves the document well-formed is not the fault.
TEST_F(ReadXmlFileTest, NamesTheLineOfTheFault) {
  const struct {
    const char* name;
    const char* content;
    const char* reason;
  } rows[] = {
      {"unquoted attribute", "<r>\n<list>\n<item n=1 m='2'>\n<other/>\n</item>\n</list>\n</r>\n",
       "line 3: AttValue: \" or ' expected"},
      {"unclosed element", "<r>\n<list>\n<item>\n<other/>\n</list>\n<tail/>\n</r>\n",
       "line 5: Opening and ending tag mismatch: item line 3 and list"},
      {"an ID given twice, then an unclosed element",
       "<r>\n<a xml:id='x'/>\n<b xml:id='x'/>\n<c>\n</r>\n",
       "line 5: Opening and ending tag mismatch: c line 4 and r"},
  };
  for (const auto& row : rows) {
    for (bool withHandler : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (withHandler ? ", with a handler" : ""));
      const std::string path = write(row.content);
      failure = {};
      const ovix::XmlDocument document =
          withHandler ? ovix::readXmlFile(path, &failure, [](const xmlNode&) { return false; })
                      : ovix::readXmlFile(path, &failure);
      EXPECT_FALSE(document);
      EXPECT_FALSE(failure.unreadable);
      EXPECT_EQ(failure.reason, row.reason);
    }
  }
}

}  // namespace
