/*
 * Tests the loading of KOR files and the parsing of colours, vectors and orientations from text.
 * The loading tests write bytes to a temporary file and call loadKORFile on an importer whose
 * importDocument records what it is given, so they see whether the import ran, on what content,
 * and which error came back. Encoded data filled beforehand shows whether a failed load changed
 * the caller's object. The parsing tests call the free functions on messages whose fields are
 * mostly preset, which tells a value left alone from one that was written. Floating-point results
 * are compared exactly, without a tolerance.
 */
#include "ovix/KORImporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/CommaDecimalLocale.h"
#include "support/TempDir.h"
#include "xmlutils/XmlUtils.h"

namespace {

using testing::HasSubstr;

// The expected angles are computed from this and compared bit for bit, so a shortened literal
// would make the orientation tests fail.
constexpr double kPi = 3.141592653589793;

// Records what the loader hands to the import; can be told to throw.
class RecordingImporter : public ovix::KORImporter {
 public:
  // Copies name, content and attribute into strings, so the tests can check them after loadKORFile
  // has returned without touching the document again. A document without a root element gives an
  // empty rootName.
  zel::Error importDocument(xmlDoc* document, zel::EncodedData* encoded) override {
    ++calls;
    receivedEncoded = encoded;
    xmlNode* root = xmlDocGetRootElement(document);
    rootName = root ? reinterpret_cast<const char*>(root->name) : "";
    content = XmlUtils::xmlNodeGetContentAsString(root);
    attribute = XmlUtils::xmlGetPropAsString(root, BAD_CAST "a");
    // Runs after the recording, so a call that throws here has already been counted; the exception
    // test relies on calls being 1.
    if (action) action();
    return result;
  }

  int calls = 0;
  // Kept as passed and not owned; compared with the address of the caller's object to show that no
  // copy was put in between.
  zel::EncodedData* receivedEncoded = nullptr;
  std::string rootName;
  std::string content;
  std::string attribute;
  std::function<void()> action;
  // Returned when action does not throw. A test that follows an import error through the loader
  // replaces it.
  zel::Error result{0};
};

void writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode and the explicit length keep NULs and line ends as given. The stream closes on
  // return, so the file is complete before the loader opens it.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Encoded data with content that no error path may change.
zel::EncodedData presetEncoded() {
  zel::EncodedData encoded;
  // Kind 7 and the payload "previous" are repeated in expectUntouched, so the two functions must
  // change together.
  encoded.setKind(7);
  encoded.mutablePayload()->assign("previous");
  return encoded;
}

void expectUntouched(const zel::EncodedData& encoded) {
  EXPECT_EQ(encoded.getKind(), 7);
  EXPECT_EQ(encoded.getPayload(), "previous");
}

// Writes bytes to a fresh KOR file and loads it into preset encoded data.
struct LoadRun {
  explicit LoadRun(const std::string& bytes) {
    writeFile(path, bytes);
    error = importer.loadKORFile(path, &encoded);
  }
  // The order of the members matters: path is built from directory, so directory has to be
  // initialised first. The constructor body, which writes and loads, runs after the initialisers
  // of them all.
  test_support::TempDir directory;
  std::string path = directory.file("experiment.kor");
  RecordingImporter importer;
  zel::EncodedData encoded = presetEncoded();
  zel::Error error;
};

// Billion laughs: each entity references the previous one ten times.
std::string laughDeclarations() {
  // Level l1 stands for 10 copies of "lol", l2 for 100 and l9 for 10^9, so a document of less than
  // a kilobyte would expand to about 3 * 10^9 characters.
  std::string text = "<!DOCTYPE Experiment [<!ENTITY l0 'lol'>";
  for (int level = 1; level <= 9; ++level) {
    text += "<!ENTITY l" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) text += "&l" + std::to_string(level - 1) + ";";
    text += "'>";
  }
  return text + "]>";
}

// One large entity referenced many times.
std::string quadraticDocument(bool inAttribute) {
  // 20,000 references to 100,000 characters would expand to 2 * 10^9 characters from a file of
  // about 200 kB. The entities are not nested here, so a limit on entity depth alone would not
  // stop it.
  std::string text = "<!DOCTYPE Experiment [<!ENTITY big '" + std::string(100000, 'x') + "'>]>";
  std::string references;
  for (int i = 0; i < 20000; ++i) references += "&big;";
  return text + (inAttribute ? "<Experiment a='" + references + "'/>"
                             : "<Experiment>" + references + "</Experiment>");
}

std::string nested(int depth) {
  // The tags are balanced, so from depth 1 on the text is well formed and a refusal has to come
  // from the parser's depth limit.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<Experiment>";
  for (int i = 0; i < depth; ++i) text += "</Experiment>";
  return text;
}

TEST(LoadKORFile, HandsTheParsedDocumentToTheImportAndReturnsItsResult) {
  test_support::TempDir directory;
  const std::string path = directory.file("experiment.kor");
  writeFile(path, "<?xml version='1.0'?><Experiment a='1'>text &amp; more</Experiment>");
  RecordingImporter importer;
  // An error that the import returns, rather than throws, must come back with its own code and
  // text, without being wrapped in one of the loader's errors.
  importer.result = zel::Error(1234, "from the import");
  zel::EncodedData encoded;

  const zel::Error error = importer.loadKORFile(path, &encoded);

  EXPECT_EQ(error.getCode(), 1234);
  EXPECT_EQ(error.getMessage(), "from the import");
  EXPECT_EQ(importer.calls, 1);
  EXPECT_EQ(importer.receivedEncoded, &encoded);
  EXPECT_EQ(importer.rootName, "Experiment");
  EXPECT_EQ(importer.content, "text & more");
  EXPECT_EQ(importer.attribute, "1");
}

TEST(LoadKORFile, ReportsFilesThatCannotBeReadWithoutImporting) {
  test_support::TempDir directory;
  const struct {
    const char* name;
    std::string path;
  } rows[] = {
      {"missing file", directory.file("missing.kor")},
      {"directory", directory.file("")},
      {"missing folder", directory.file("nowhere/experiment.kor")},
      {"empty name", ""},
      {"named pipe", directory.file("pipe.kor")},
      {"endless device", "/dev/zero"},
  };
  // A pipe without a writer blocks a plain open for reading, and /dev/zero opens but has no end,
  // so a loader that simply opened and read to the end would hang on these rows. The table holds
  // only paths, so the pipe may be created after it.
  ASSERT_EQ(::mkfifo(directory.file("pipe.kor").c_str(), 0600), 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingImporter importer;
    zel::EncodedData encoded = presetEncoded();
    const zel::Error error = importer.loadKORFile(row.path, &encoded);
    EXPECT_EQ(error.getCode(), ovix::KORImporter::kFileUnreadable);
    // Pins the number beside the constant, so that renumbering the code makes the test fail.
    EXPECT_EQ(error.getCode(), 30011991);
    EXPECT_THAT(error.getMessage(), HasSubstr("\"" + row.path + "\""));
    EXPECT_EQ(importer.calls, 0);
    expectUntouched(encoded);
  }
}

TEST(LoadKORFile, RefusesContentThatIsNotWellFormedXml) {
  // With a fixed seed the standard fixes the output of mt19937, so the noise is the same bytes on
  // each run.
  std::mt19937 random(42);
  std::string noise(4096, '\0');
  for (char& byte : noise) byte = static_cast<char>(random() & 0xff);
  // The NUL is appended as a single char, because a string built from one literal would end at the
  // NUL.
  std::string withNul = "<Experiment>a";
  withNul += '\0';
  withNul += "b</Experiment>";

  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"empty file", ""},
      {"random bytes", noise},
      {"zero bytes", std::string(1000, '\0')},
      {"NUL inside an element", withNul},
      {"plain text", "just some words"},
      {"unclosed element", "<Experiment><Actors></Experiment>"},
      {"unterminated document", "<Experiment><Actors>"},
      {"two roots", "<Experiment/><Experiment/>"},
      {"bad attribute", "<Experiment a=1/>"},
      {"undeclared entity", "<Experiment>&nothing;</Experiment>"},
      {"deeper than the parser's limit", nested(300)},
      {"far deeper than the parser's limit", nested(100000)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory, importer and preset object for each row, so calls and encoded reflect this
    // file alone. The references below point into run and hold until the iteration ends.
    LoadRun run(row.bytes);
    const std::string& path = run.path;
    const RecordingImporter& importer = run.importer;
    const zel::EncodedData& encoded = run.encoded;
    const zel::Error& error = run.error;
    EXPECT_EQ(error.getCode(), ovix::KORImporter::kFileNotWellFormed);
    EXPECT_EQ(error.getCode(), 30011992);
    EXPECT_THAT(error.getMessage(), HasSubstr("\"" + path + "\""));
    EXPECT_EQ(importer.calls, 0);
    expectUntouched(encoded);
  }
}

TEST(LoadKORFile, KeepsEntityExpansionBounded) {
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"billion laughs in content", laughDeclarations() + "<Experiment>&l9;</Experiment>"},
      {"billion laughs in an attribute", laughDeclarations() + "<Experiment a='&l9;'/>"},
      {"quadratic blowup in content", quadraticDocument(false)},
      {"quadratic blowup in an attribute", quadraticDocument(true)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LoadRun run(row.bytes);
    const std::string& path = run.path;
    const RecordingImporter& importer = run.importer;
    const zel::EncodedData& encoded = run.encoded;
    const zel::Error& error = run.error;
    // Either outcome is accepted: the parser may refuse the file or leave the references
    // unexpanded. What matters is that no large text reaches the import.
    if (error.isSuccess()) {
      // Imported, but the readers saw the references, not their expansion.
      EXPECT_EQ(importer.calls, 1);
      // One expansion of the large entity is already 100,000 characters, and l2 alone gives 300,
      // so this bound catches even a small part of the full expansion.
      EXPECT_LT(importer.content.size(), 100u);
      EXPECT_LT(importer.attribute.size(), 100u);
    } else {
      EXPECT_EQ(error.getCode(), ovix::KORImporter::kFileNotWellFormed);
      EXPECT_THAT(error.getMessage(), HasSubstr("\"" + path + "\""));
      EXPECT_EQ(importer.calls, 0);
      expectUntouched(encoded);
    }
  }
}

// Counts every external resource that libxml2 tries to load while installed.
class ExternalLoadCounter {
 public:
  // The loader is a global setting of libxml2, so the one found here is saved and the destructor
  // puts it back; otherwise later tests would run with the counting loader.
  ExternalLoadCounter() : previous_(xmlGetExternalEntityLoader()) {
    loads() = 0;
    xmlSetExternalEntityLoader(&count);
  }
  ~ExternalLoadCounter() { xmlSetExternalEntityLoader(previous_); }
  ExternalLoadCounter(const ExternalLoadCounter&) = delete;
  ExternalLoadCounter& operator=(const ExternalLoadCounter&) = delete;

  // The loader callback gets no user data, so it cannot reach an object and the count has to be
  // static. The constructor resets it, which makes it valid for one counter at a time.
  static int& loads() {
    static int count = 0;
    return count;
  }

 private:
  // Returning null gives the parser no input, so the files are not read through this loader even
  // when asked for. A count above zero is therefore what reveals an attempt.
  static xmlParserInputPtr count(const char*, const char*, xmlParserCtxtPtr) {
    ++loads();
    return nullptr;
  }
  xmlExternalEntityLoader previous_;
};

TEST(LoadKORFile, ReadsNoExternalEntityOrDtd) {
  test_support::TempDir directory;
  const std::string secret = directory.file("secret.txt");
  writeFile(secret, "SECRET-TEXT");
  // The attribute default shows up in importer.attribute although the documents do not write that
  // attribute, so applying the DTD would be noticed without any entity reference.
  writeFile(directory.file("secret.dtd"),
            "<!ENTITY leak 'SECRET-DTD'>\n<!ATTLIST Experiment a CDATA 'SECRET-DEFAULT'>\n");
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"external entity in content", "<!DOCTYPE Experiment [<!ENTITY xxe SYSTEM 'file://" + secret +
                                         "'>]><Experiment>&xxe;</Experiment>"},
      {"external DTD", "<!DOCTYPE Experiment SYSTEM 'secret.dtd'><Experiment>&leak;</Experiment>"},
      {"external parameter entity",
       "<!DOCTYPE Experiment [<!ENTITY % dtd SYSTEM 'secret.dtd'> %dtd;]>"
       "<Experiment>&leak;</Experiment>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = directory.file("experiment.kor");
    writeFile(path, row.bytes);
    RecordingImporter importer;
    zel::EncodedData encoded = presetEncoded();
    // Created inside the loop, so the count starts at 0 for each row and the former loader returns
    // at the end of the iteration.
    ExternalLoadCounter counter;
    const zel::Error error = importer.loadKORFile(path, &encoded);
    EXPECT_EQ(ExternalLoadCounter::loads(), 0);
    EXPECT_THAT(importer.content, testing::Not(HasSubstr("SECRET")));
    EXPECT_THAT(importer.attribute, testing::Not(HasSubstr("SECRET")));
    // Success is allowed too, as long as nothing was loaded and no secret text arrived; a refusal
    // must use the code for malformed files.
    if (!error.isSuccess()) {
      EXPECT_EQ(error.getCode(), ovix::KORImporter::kFileNotWellFormed);
      expectUntouched(encoded);
    }
  }
}

TEST(LoadKORFile, TurnsAnExceptionOfTheImportIntoImportFailed) {
  test_support::TempDir directory;
  const std::string path = directory.file("experiment.kor");
  writeFile(path, "<Experiment/>");
  const struct {
    const char* name;
    std::function<void()> thrower;
    const char* text;
  } rows[] = {
      {"invalid argument", [] { throw std::invalid_argument("invalid stoi argument"); },
       "invalid stoi argument"},
      {"runtime error", [] { throw std::runtime_error("model exploded"); }, "model exploded"},
      {"not a standard exception", [] { throw 5; }, "unknown exception"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingImporter importer;
    // The throw happens inside importDocument, below the loader and after the call was recorded.
    // The int in the last row does not derive from std::exception, so it has no text and a generic
    // one is expected.
    importer.action = row.thrower;
    zel::EncodedData encoded = presetEncoded();
    const zel::Error error = importer.loadKORFile(path, &encoded);
    EXPECT_EQ(error.getCode(), ovix::KORImporter::kImportFailed);
    EXPECT_EQ(error.getCode(), 30011993);
    EXPECT_THAT(error.getMessage(), HasSubstr("\"" + path + "\""));
    EXPECT_THAT(error.getMessage(), HasSubstr(row.text));
    EXPECT_EQ(importer.calls, 1);
    expectUntouched(encoded);
  }
}

TEST(ParseColor, ReadsThreeOrFourComponents) {
  const struct {
    const char* text;
    int r, g, b, a;
  } rows[] = {
      {"1,2,3", 1, 2, 3, 77},
      {"10,20,30,40", 10, 20, 30, 40},
      {" 0 , 255 ,\t7 , 0 ", 0, 255, 7, 0},
      {"255,255,255,255", 255, 255, 255, 255},
      {"", 9, 9, 9, 77},
      {"   ", 9, 9, 9, 77},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The presets show what is written: "1,2,3" leaves alpha at 77, and an empty or blank text
    // leaves all four components as they were.
    pb::Color color;
    color.set_r(9);
    color.set_g(9);
    color.set_b(9);
    color.set_a(77);
    ovix::parseColor(row.text, &color);
    EXPECT_EQ(color.r(), row.r);
    EXPECT_EQ(color.g(), row.g);
    EXPECT_EQ(color.b(), row.b);
    EXPECT_EQ(color.a(), row.a);
  }
}

// Covers wrong counts, values outside 0 to 255, signs, empty components, other separators and
// other number formats. Spaces may surround a component but not split it, as "1 2,3,4" shows.
TEST(ParseColor, RejectsOtherTexts) {
  for (const char* text :
       {"1,2", "1", "1,2,3,4,5", "256,0,0", "0,0,0,256", "-1,0,0", "+1,2,3", "red", "a,b,c", "1,,3",
        "1,2,3,", ",1,2,3", "1.5,2,3", "1;2;3", "0x10,0,0", "1 2,3,4", "1000,0,0"}) {
    SCOPED_TRACE(text);
    pb::Color color;
    EXPECT_THROW(ovix::parseColor(text, &color), std::invalid_argument);
  }
}

// Shared by the tests that need an XML element; the aliases below only give them separate suite
// names.
class ElementTest : public testing::Test {
 protected:
  // The root element of a parsed one-element document.
  xmlNode* element(const std::string& text) {
    // The fixture owns the document and the returned node points into it. The next call frees the
    // former document, so an element must not be used after another one was requested.
    document_.reset(xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr,
                                  XML_PARSE_NONET));
    return xmlDocGetRootElement(document_.get());
  }

 private:
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document_{nullptr, xmlFreeDoc};
};

using ParseVector3d = ElementTest;

TEST_F(ParseVector3d, ReadsDecimalAttributesAndKeepsMissingOrEmptyOnes) {
  const struct {
    const char* element;
    double x, y, z;
  } rows[] = {
      {"<Location x='1.5' y='-2' z='0.25'/>", 1.5, -2, 0.25},
      {"<Location x=' 3 ' y='-3e2' z='+.5'/>", 3, -300, 0.5},
      {"<Location x='1E1' y='7.' z='-0'/>", 10, 7, 0},
      {"<Location x='4'/>", 4, 8, 9},
      {"<Location x='' y='  ' z='5'/>", 7, 8, 5},
      {"<Location X='1' Y='1' Z='1'/>", 7, 8, 9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    // Presets 7, 8 and 9 mark untouched fields: x='4' alone gives 4, 8, 9. A blank value counts as
    // missing, and names are case-sensitive, so X, Y and Z change nothing.
    pb::Vector3d vector;
    vector.set_x(7);
    vector.set_y(8);
    vector.set_z(9);
    ovix::parseVector3d(element(row.element), &vector);
    EXPECT_EQ(vector.x(), row.x);
    EXPECT_EQ(vector.y(), row.y);
    EXPECT_EQ(vector.z(), row.z);
  }
  // A null element is accepted and leaves the fields unset, not set to zero.
  pb::Vector3d vector;
  ovix::parseVector3d(nullptr, &vector);
  EXPECT_FALSE(vector.has_x());
}

// Trailing characters, hexadecimal, infinities and NaN are refused, and so is 1e999, which is
// beyond the range of a double.
TEST_F(ParseVector3d, RejectsTextsThatAreNotPlainFiniteDecimals) {
  for (const char* text : {"abc", "1,5", "1.5m", "inf", "-inf", "nan", "0x10", "1e999", "--1", "1e",
                           ".", "1 2", "e1"}) {
    SCOPED_TRACE(text);
    pb::Vector3d vector;
    // Caught by hand, not with EXPECT_THROW, because the message must name both the element and
    // the attribute.
    try {
      ovix::parseVector3d(element(std::string("<Location y='") + text + "'/>"), &vector);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_THAT(error.what(), HasSubstr("\"Location\" attribute \"y\""));
    }
  }
}

using ParseOrientation = ElementTest;

TEST_F(ParseOrientation, StoresDegreesAsRadians) {
  pb::Orientation orientation;
  // Pitch is missing from the first element, so this value, already in radians, must survive
  // unconverted.
  orientation.set_pitch(0.5);
  ovix::parseOrientation(element("<Orientation roll='-45' yaw='90'/>"), &orientation);
  EXPECT_EQ(orientation.roll(), -45 * kPi / 180);
  EXPECT_EQ(orientation.pitch(), 0.5);
  EXPECT_EQ(orientation.yaw(), 1.5707963267948966);

  // The same message is used again: the empty roll keeps -45 degrees from the first call, while
  // yaw='0' is a real value that replaces 90 degrees and stays marked as present.
  ovix::parseOrientation(element("<Orientation roll='' pitch='30' yaw='0'/>"), &orientation);
  EXPECT_EQ(orientation.roll(), -45 * kPi / 180);
  EXPECT_EQ(orientation.pitch(), 30 * kPi / 180);
  EXPECT_TRUE(orientation.has_yaw());
  EXPECT_EQ(orientation.yaw(), 0);

  // Multiplied first: 33 / 180 * pi would give 0.5759586531581287, one bit less.
  ovix::parseOrientation(element("<Orientation roll='33' pitch='33' yaw='33'/>"), &orientation);
  EXPECT_EQ(orientation.roll(), 0.5759586531581288);
  EXPECT_EQ(orientation.pitch(), 0.5759586531581288);
  EXPECT_EQ(orientation.yaw(), 0.5759586531581288);

  for (const char* bad :
       {"<Orientation roll='x'/>", "<Orientation pitch='1,5'/>", "<Orientation yaw='nan'/>"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ovix::parseOrientation(element(bad), &orientation), std::invalid_argument);
  }
}

using NumberAttributes = ElementTest;

// Under a locale with a decimal comma, strtod would stop at the point and read "1.5" as 1. The
// parser must not depend on that setting.
TEST_F(NumberAttributes, ReadDecimalPointsWhateverTheProcessLocale) {
  test_support::CommaDecimalLocale locale;
  if (!locale.available()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  pb::Vector3d vector;
  ovix::parseVector3d(element("<Location x='1.5' y='-0.25' z='2e-1'/>"), &vector);
  EXPECT_EQ(vector.x(), 1.5);
  EXPECT_EQ(vector.y(), -0.25);
  EXPECT_EQ(vector.z(), 0.2);
  // The comma form stays an error even where the locale would accept it, so a file means the same
  // on each machine.
  EXPECT_THROW(ovix::parseVector3d(element("<Location x='1,5'/>"), &vector), std::invalid_argument);
  pb::Orientation orientation;
  ovix::parseOrientation(element("<Orientation yaw='22.5'/>"), &orientation);
  EXPECT_EQ(orientation.yaw(), 22.5 * kPi / 180);
}

}  // namespace
