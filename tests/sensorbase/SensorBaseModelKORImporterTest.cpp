/*
 * Runs the KOR importer on small XML documents and checks which elements it visits, in which
 * order, and what it copies from a sensor element into a pb::SensorBase. A recording subclass
 * notes the hooks as they are called and passes world objects on to the base class, so the real
 * walk still takes place. The field tests skip the walk and call importSensorBase directly on a
 * node of a parsed document. Such nodes belong to their document, which has to stay alive while
 * they are used. One test goes through loadKORFile instead, to see how an exception raised deep in
 * the walk ends up as an error code.
 */
#include "sensorbase/SensorBaseModelKORImporter.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "xmlutils/XmlUtils.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

// A node without the attribute gives its name and a trailing space, which is why an experiment
// without an id is expected as "begin Experiment ".
std::string label(const xmlNode* node) {
  return std::string(reinterpret_cast<const char*>(node->name)) + " " +
         XmlUtils::xmlGetPropAsString(node, BAD_CAST "UniqueId");
}

// Records every hook call; optionally reads each "Sensor" of an object.
class RecordingImporter : public SensorBaseModelKORImporter {
 public:
  void clearModel() override { calls.push_back("clearModel"); }
  // The fixed kind and payload let a test see that importDocument hands its own output argument to
  // this hook.
  void encodeModel(zel::EncodedData* encoded) override {
    calls.push_back("encodeModel");
    encoded->setKind(zel::EncodedData::kKindProtobuf);
    encoded->mutablePayload()->assign("model");
  }
  void beginExperimentImport(xmlNode* root) override { calls.push_back("begin " + label(root)); }
  void endExperimentImport(xmlNode* root) override { calls.push_back("end " + label(root)); }
  // The label is stored before the base class runs, so an object stands in the list even when the
  // import of its contents raises, and a parent stands ahead of its nested elements.
  void importWorldObject(xmlNode* object) override {
    worldObjects.push_back(label(object));
    SensorBaseModelKORImporter::importWorldObject(object);
  }
  void importObjectSensors(xmlNode* object) override {
    objectSensors.push_back(label(object));
    // Off by default, so that the walk tests record labels without reading any sensor fields.
    if (!readSensors) return;
    xmlNode* sensors = XmlUtils::xmlGetFirstChildNode(object, "Sensors");
    for (xmlNode* sensor = XmlUtils::xmlGetFirstChildNode(sensors, "Sensor"); sensor != nullptr;
         sensor = XmlUtils::xmlGetNextSimilarNode(sensor)) {
      // The sensors share one message. A field that a later sensor does not set keeps the value of
      // an earlier one.
      importSensorBase(sensor, &sensorBase);
    }
  }
  // Includes the number of objects seen so far in the text, which shows whether the settings were
  // imported before, during or after the walk.
  void importSensorSettings(xmlNode* settings) override {
    calls.push_back("settings " + label(settings) + " after " +
                    std::to_string(worldObjects.size()) + " objects");
  }

  std::vector<std::string> calls;
  std::vector<std::string> worldObjects;
  std::vector<std::string> objectSensors;
  bool readSensors = false;
  pb::SensorBase sensorBase;
};

// Owns a parsed tree. The pointers from get() and root() point into it and are valid only as long
// as this object lives.
class Document {
 public:
  // Text that is not well-formed gives a null document, for which root() returns null too.
  // XML_PARSE_NONET keeps the parser from fetching anything over the network.
  explicit Document(const std::string& text)
      : document_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.kor", nullptr,
                                XML_PARSE_NONET),
                  xmlFreeDoc) {}
  xmlDoc* get() const { return document_.get(); }
  xmlNode* root() const { return xmlDocGetRootElement(document_.get()); }

 private:
  // The deleter is a plain function pointer, so it has to be passed to the constructor together
  // with the document. unique_ptr does not call it for a null document.
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document_;
};

// Builds an expected message from protobuf text format. A mistake in the text fails the test but
// does not stop it: EXPECT is used because ASSERT cannot return from a function that has a result.
pb::SensorBase message(const std::string& text) {
  pb::SensorBase parsed;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &parsed)) << text;
  return parsed;
}

TEST(ImportDocument, WalksTheObjectListsInAFixedOrder) {
  // Lists stand in an order unlike the walk's; decoys in wrong places must not be imported.
  Document document(R"(<Experiment UniqueId="0">
    <SensorSettings UniqueId="s1"/>
    <SensorSettings UniqueId="s2"/>
    <Actor UniqueId="stray"/>
    <Paths><Path UniqueId="p1"/><Actor UniqueId="wrong"/><Path UniqueId="p2"/></Paths>
    <InfraStructure UniqueId="i">
      <SensorHolders><SensorHolder UniqueId="h1"/></SensorHolders>
      <InfraOthers><InfraOther UniqueId="o1"/></InfraOthers>
      <TrafficSigns><TrafficSign UniqueId="t1"/></TrafficSigns>
      <AbstractObjects><AbstractObject UniqueId="ab1"/></AbstractObjects>
      <Buildings><Building UniqueId="b1"/><Building UniqueId="b2"/></Buildings>
      <RoadSegments><RoadSegment UniqueId="r1"/></RoadSegments>
      <GraphBasedElementBase UniqueId="stray"/>
      <GraphBasedElements>
        <GraphBasedElementBase UniqueId="g1">
          <ConnectingElements>
            <GraphBasedElementBase UniqueId="g1.1">
              <ConnectingElements>
                <GraphBasedElementBase UniqueId="g1.1.1"/>
              </ConnectingElements>
            </GraphBasedElementBase>
            <GraphBasedElementBase UniqueId="g1.2"/>
          </ConnectingElements>
          <ConnectingElements><GraphBasedElementBase UniqueId="second list"/></ConnectingElements>
        </GraphBasedElementBase>
        <GraphBasedElementBase UniqueId="g2"/>
      </GraphBasedElements>
      <GraphBasedElements><GraphBasedElementBase UniqueId="second list"/></GraphBasedElements>
    </InfraStructure>
    <Environment>
      <DirtSpots><DirtSpot UniqueId="d1"/></DirtSpots>
      <NatureElements><NatureElement UniqueId="n1"/><Underlay UniqueId="wrong"/></NatureElements>
      <Underlays><Underlay UniqueId="u1"/><Underlay UniqueId="u2"/></Underlays>
      <Underlays><Underlay UniqueId="second list"/></Underlays>
    </Environment>
    <Environment><Underlays><Underlay UniqueId="second environment"/></Underlays></Environment>
    <Actors><Actor UniqueId="a1"/><actor UniqueId="lower case"/><Actor UniqueId="a2"/></Actors>
    <Actors><Actor UniqueId="second list"/></Actors>
  </Experiment>)");
  RecordingImporter importer;
  zel::EncodedData encoded;

  const zel::Error error = importer.importDocument(document.get(), &encoded);

  EXPECT_TRUE(error.isSuccess());
  EXPECT_FALSE(error.hasMessage());
  // The order of the walk, not of the text: Actors comes last in the document but first here, and
  // Paths the other way round. Graph based elements go depth first, so g1.1.1 is listed before
  // g1.2, the sibling of its parent.
  const std::vector<std::string> order = {
      "Actor a1",
      "Actor a2",
      "Underlay u1",
      "Underlay u2",
      "NatureElement n1",
      "DirtSpot d1",
      "GraphBasedElementBase g1",
      "GraphBasedElementBase g1.1",
      "GraphBasedElementBase g1.1.1",
      "GraphBasedElementBase g1.2",
      "GraphBasedElementBase g2",
      "RoadSegment r1",
      "Building b1",
      "Building b2",
      "AbstractObject ab1",
      "TrafficSign t1",
      "InfraOther o1",
      "SensorHolder h1",
      "Path p1",
      "Path p2",
  };
  // Both lists must hold the same 20 labels, so the sensor hook runs for nested elements such as
  // g1.1.1 as well as for the direct entries of a list.
  EXPECT_THAT(importer.worldObjects, ElementsAreArray(order));
  EXPECT_THAT(importer.objectSensors, ElementsAreArray(order));
  // The settings come after all 20 objects and before the end hook, and s2 does not appear because
  // the first SensorSettings element is the one that counts. Encoding comes last, when the model
  // is complete.
  EXPECT_THAT(importer.calls, ElementsAre("clearModel", "begin Experiment 0",
                                          "settings SensorSettings s1 after 20 objects",
                                          "end Experiment 0", "encodeModel"));
  EXPECT_EQ(encoded.getKind(), zel::EncodedData::kKindProtobuf);
  EXPECT_EQ(encoded.getPayload(), "model");
}

// The absent GraphBasedElements list must not end the walk of the infrastructure: road segments
// and sensor holders come after it in the order and still have to be found.
TEST(ImportDocument, ImportsInfrastructureWithoutGraphBasedElements) {
  Document document(R"(<Experiment>
    <InfraStructure>
      <RoadSegments><RoadSegment UniqueId="r1"/></RoadSegments>
      <SensorHolders><SensorHolder UniqueId="h1"/></SensorHolders>
    </InfraStructure>
    <Environment/>
  </Experiment>)");
  RecordingImporter importer;
  zel::EncodedData encoded;
  EXPECT_TRUE(importer.importDocument(document.get(), &encoded).isSuccess());
  EXPECT_THAT(importer.worldObjects, ElementsAre("RoadSegment r1", "SensorHolder h1"));
}

// An experiment without content is a success, not an error. The model is still cleared and
// encoded, so an earlier model is not left in place.
TEST(ImportDocument, StoresTheEmptyModelOfAnEmptyExperiment) {
  Document document("<Experiment/>");
  RecordingImporter importer;
  zel::EncodedData encoded;
  const zel::Error error = importer.importDocument(document.get(), &encoded);
  EXPECT_EQ(error.getCode(), 0);
  EXPECT_FALSE(error.hasMessage());
  EXPECT_THAT(importer.calls,
              ElementsAre("clearModel", "begin Experiment ", "end Experiment ", "encodeModel"));
  EXPECT_TRUE(importer.worldObjects.empty());
}

// The name is compared with its case and as a whole, and on the root itself: an Experiment element
// one level down does not help.
TEST(ImportDocument, RejectsRootOtherThanExperiment) {
  for (const char* text : {"<experiment><Actors><Actor/></Actors></experiment>", "<EXPERIMENT/>",
                           "<Experiments/>", "<Root><Experiment/></Root>"}) {
    SCOPED_TRACE(text);
    Document document(text);
    // Makes sure the text was parsed, so that the error below comes from the name of the root and
    // not from a missing one.
    ASSERT_NE(document.root(), nullptr);
    RecordingImporter importer;
    zel::EncodedData encoded;
    // Recognizable values, to show at the end that a rejected document leaves the caller's output
    // as it was.
    encoded.setKind(7);
    encoded.mutablePayload()->assign("previous");

    // Every capture has to be closed by GetCapturedStderr, which also returns the text, before the
    // next turn of the loop starts another one.
    testing::internal::CaptureStderr();
    const zel::Error error = importer.importDocument(document.get(), &encoded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to find Experiment node in KOR file\n");

    EXPECT_EQ(error.getCode(), SensorBaseModelKORImporter::kNoExperimentNode);
    // The number is checked besides the constant, so a change to the constant's value fails here.
    EXPECT_EQ(error.getCode(), 30011990);
    EXPECT_FALSE(error.hasMessage());
    // The model is cleared before the root is looked at. After a rejected document the old model
    // is therefore gone, although the encoded data is untouched.
    EXPECT_THAT(importer.calls, ElementsAre("clearModel"));
    EXPECT_TRUE(importer.worldObjects.empty());
    EXPECT_EQ(encoded.getKind(), 7);
    EXPECT_EQ(encoded.getPayload(), "previous");
  }
}

// The sensor element of a one-sensor document; its grandparent is the root.
class SensorTest : public testing::Test {
 protected:
  // Each call replaces the document and frees the previous tree, so a node from an earlier call
  // must not be used any more.
  xmlNode* sensor(const std::string& attributes, const std::string& children = "") {
    document_ = std::make_unique<Document>("<Experiment><Sensors><Sensor " + attributes + ">" +
                                           children + "</Sensor></Sensors></Experiment>");
    return XmlUtils::xmlGetFirstChildNode(
        XmlUtils::xmlGetFirstChildNode(document_->root(), "Sensors"), "Sensor");
  }

  RecordingImporter importer_;

 private:
  std::unique_ptr<Document> document_;
};

using ImportSensorBase = SensorTest;

// A present but empty attribute is not treated alike everywhere: id="" stores an empty name, while
// UniqueId="", Visualize="" and FovAzimuth="" leave their fields unset. For the alpha,
// VisualizedAlpha wins over the fourth number of BeamColor in either order of the attributes:
// "10,20,30,40" with "128" gives 128. An empty Location still creates the position message, and a
// second Location is ignored.
TEST_F(ImportSensorBase, FillsTheFieldsWhoseSourceIsPresent) {
  const struct {
    const char* attributes;
    const char* children;
    const char* expected;
  } rows[] = {
      {"", "", ""},
      {R"(UniqueId="42" id="Lidar_1" Description="on the roof")", "",
       R"(uniqueID: 42 name: "Lidar_1" description: "on the roof")"},
      {R"(UniqueId="" id="" Description="")", "", R"(name: "" description: "")"},
      {R"(UniqueId="abc")", "", "uniqueID: 0"},
      {R"(UniqueId="12abc")", "", "uniqueID: 12"},
      {"", R"(<Location x="1.5" y="-2" z="0.25"/><Orientation roll="0" yaw="90"/>)",
       "relativePose { position { x: 1.5 y: -2 z: 0.25 } "
       "orientation { roll: 0 yaw: 1.5707963267948966 } }"},
      {"", "<Orientation/>", "relativePose { orientation { } }"},
      {"", "<Location/><Location x='5'/>", "relativePose { position { } }"},
      {R"(Visualize="TRUE" Annotate="True")", "", "visualize: true annotate: true"},
      {R"(Visualize="1" Annotate="false")", "", "visualize: false annotate: false"},
      {R"(Visualize="" Annotate="")", "", ""},
      {R"(BeamColor="10,20,30")", "", "beamColor { r: 10 g: 20 b: 30 }"},
      {R"(BeamColor="10,20,30,40" VisualizedAlpha="128")", "",
       "beamColor { r: 10 g: 20 b: 30 a: 128 }"},
      {R"(VisualizedAlpha="128" BeamColor="1,2,3,4")", "", "beamColor { r: 1 g: 2 b: 3 a: 128 }"},
      {R"(VisualizedAlpha=" +7px")", "", "beamColor { a: 7 }"},
      {R"(FovAzimuth="90" FovElevation="-45")", "",
       "fovAzimuth: 1.5707963267948966 fovElevation: -0.7853981633974483"},
      {R"(FovAzimuth="abc" FovElevation="")", "", "fovAzimuth: 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.attributes) + " " + row.children);
    pb::SensorBase target;
    importer_.importSensorBase(sensor(row.attributes, row.children), &target);
    // The printed form lists the fields that are set, so a field set to 0 differs from one never
    // set: "abc" as UniqueId must print uniqueID: 0, whereas an empty UniqueId must print nothing
    // for it.
    EXPECT_EQ(target.DebugString(), message(row.expected).DebugString());
  }
}

TEST_F(ImportSensorBase, ConvertsDegreesByTimesPiThenDividedBy180) {
  pb::SensorBase target;
  importer_.importSensorBase(sensor(R"(FovAzimuth="90" FovElevation="0.1")"), &target);
  EXPECT_EQ(target.fovazimuth(), 1.5707963267948966);
  // C++ evaluates this from left to right, multiplication first, the same order that the
  // conversion has to use for an exact match.
  EXPECT_EQ(target.fovelevation(), 0.1 * 3.141592653589793 / 180);
  // 33 / 180 * pi would give 0.5759586531581287, one bit less.
  importer_.importSensorBase(sensor(R"(FovAzimuth="33")"), &target);
  EXPECT_EQ(target.fovazimuth(), 0.5759586531581288);
}

// Importing into a filled message is a merge. What the element does not mention stays, down to the
// single coordinate.
TEST_F(ImportSensorBase, KeepsFieldsWhoseSourceIsAbsent) {
  const std::string before =
      R"(uniqueID: 1 worldObjectID: 9 name: "old" description: "old text"
         relativePose { position { x: 1 y: 2 z: 3 } orientation { roll: 0.1 pitch: 0.2 yaw: 0.3 } }
         visualize: true beamColor { r: 1 g: 2 b: 3 a: 4 } fovAzimuth: 0.5 fovElevation: 0.25
         attachmentPointID: 5 annotate: true)";
  pb::SensorBase target = message(before);
  // An empty Visualize and an attachment point that cannot be found count as absent, so nothing
  // may change here.
  importer_.importSensorBase(sensor(R"(Visualize="" CurrentAttachmentPoint="none")"), &target);
  EXPECT_EQ(target.DebugString(), message(before).DebugString());

  importer_.importSensorBase(
      sensor(R"(UniqueId="2")", R"(<Location y="7"/><Orientation pitch="90"/>)"), &target);
  // Of the position only y changes, from 2 to 7, while x and z keep 1 and 3. Of the orientation
  // only pitch changes, from 0.2 to a quarter turn in radians.
  pb::SensorBase expected = message(before);
  expected.set_uniqueid(2);
  expected.mutable_relativepose()->mutable_position()->set_y(7);
  expected.mutable_relativepose()->mutable_orientation()->set_pitch(1.5707963267948966);
  EXPECT_EQ(target.DebugString(), expected.DebugString());
}

// The alpha is stricter than the other numbers: UniqueId="abc" gives 0, but an alpha without
// digits raises, even when BeamColor is readable.
TEST_F(ImportSensorBase, RaisesForAnUnreadableVisualizedAlpha) {
  const struct {
    const char* attributes;
    const char* error;
  } rows[] = {
      {R"(VisualizedAlpha="x")", "invalid stoi argument"},
      {R"(VisualizedAlpha="")", "invalid stoi argument"},
      {R"(BeamColor="1,2,3" VisualizedAlpha="-")", "invalid stoi argument"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attributes);
    pb::SensorBase target;
    try {
      importer_.importSensorBase(sensor(row.attributes), &target);
      // Reached only when the import returned normally. An exception of another type leaves the
      // test body and is reported by the test framework.
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), row.error);
    }
  }
  // Separate from the table because a number that is too large raises another exception type.
  pb::SensorBase target;
  try {
    importer_.importSensorBase(sensor(R"(VisualizedAlpha="99999999999")"), &target);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "stoi argument out of range");
  }
}

TEST(ImportSensorBaseThroughLoadKORFile, AnUnreadableAlphaFailsTheWholeImport) {
  test_support::TempDir directory;
  const std::string path = directory.file("experiment.kor");
  // The stream is a temporary that is destroyed at the end of this statement. That writes and
  // closes the file before it is imported.
  std::ofstream(path) << R"(<Experiment><Actors>
      <Actor UniqueId="1"><Sensors><Sensor UniqueId="10"/></Sensors></Actor>
      <Actor UniqueId="2"><Sensors><Sensor VisualizedAlpha="x"/></Sensors></Actor>
      <Actor UniqueId="3"/>
    </Actors></Experiment>)";
  RecordingImporter importer;
  // Without this the recorder would not read the sensors, and the bad alpha of the second actor
  // would go unnoticed.
  importer.readSensors = true;
  zel::EncodedData encoded;
  encoded.setKind(7);

  const zel::Error error = importer.loadKORFile(path, &encoded);

  // loadKORFile turns the exception into an error code and keeps its text in the message, so the
  // caller needs no handler.
  EXPECT_EQ(error.getCode(), ovix::KORImporter::kImportFailed);
  EXPECT_THAT(error.getMessage(), HasSubstr("invalid stoi argument"));
  // The walk stops inside the second actor, so the third is not visited. The hooks for the end and
  // for encoding do not run either.
  EXPECT_THAT(importer.worldObjects, ElementsAre("Actor 1", "Actor 2"));
  // What was read before the failure is not rolled back: the id of the first actor's sensor is
  // still there.
  EXPECT_EQ(importer.sensorBase.uniqueid(), 10);
  EXPECT_THAT(importer.calls, ElementsAre("clearModel", "begin Experiment "));
  EXPECT_EQ(encoded.getKind(), 7);
  EXPECT_EQ(encoded.getPayload(), "");
}

// An object with attachment points, keyed by "string" or "AttachmentPoint".
class ImportAttachmentPoint : public testing::Test {
 protected:
  // Returns the sensor of an actor whose list covers the special cases: Front stands twice with 7
  // and 99, Split has its number in two text nodes, 1 and 2, which read together as 12, and Later
  // stands in a second list. As in the other fixture, a new call frees the previous tree.
  xmlNode* sensorWith(const std::string& attributes) {
    document_ = std::make_unique<Document>(R"(<Experiment><Actors><Actor UniqueId="1">
      <AttachmentPointIds>
        <item><key><string>Roof</string></key><value><int>3</int></value></item>
        <item><key><string>Front</string></key><value><int>7</int></value></item>
        <item><key><AttachmentPoint>Rear</AttachmentPoint><string>Back</string></key>
              <value><int>9</int></value></item>
        <item><key><string>RoofBox</string></key><value><int>11</int></value></item>
        <item><key><string>NoNumber</string></key><value><int>x</int></value></item>
        <item><key><string>Signed</string></key><value><int> -4</int></value></item>
        <item><key><string>Split</string></key><value><int>1<![CDATA[2]]></int></value></item>
        <item><key><string>Front</string></key><value><int>99</int></value></item>
      </AttachmentPointIds>
      <AttachmentPointIds>
        <item><key><string>Later</string></key><value><int>1</int></value></item>
      </AttachmentPointIds>
      <Sensors><Sensor )" + attributes +
                                           R"(/></Sensors>
    </Actor></Actors></Experiment>)");
    xmlNode* actor = XmlUtils::xmlGetFirstChildNode(
        XmlUtils::xmlGetFirstChildNode(document_->root(), "Actors"), "Actor");
    return XmlUtils::xmlGetFirstChildNode(XmlUtils::xmlGetFirstChildNode(actor, "Sensors"),
                                          "Sensor");
  }

  RecordingImporter importer_;

 private:
  std::unique_ptr<Document> document_;
};

// The first match in the first list decides, so Front gives 7 and not 99. Names are compared
// whole, with case and spaces: Roo, roof and " Roof" all miss Roof.
TEST_F(ImportAttachmentPoint, StoresTheIdOfTheExactlyMatchingItem) {
  const struct {
    const char* attributes;
    bool found;
    int id;
  } rows[] = {
      {R"(CurrentAttachmentPoint="Front")", true, 7},
      {R"(CurrentAttachmentPoint="Roof")", true, 3},
      {R"(CurrentAttachmentPoint="Rear")", true, 9},
      // "AttachmentPoint" wins over "string", so "Back" names nothing.
      {R"(CurrentAttachmentPoint="Back")", false, 0},
      {R"(CurrentAttachmentPoint="RoofBox")", true, 11},
      {R"(CurrentAttachmentPoint="Roo")", false, 0},
      {R"(CurrentAttachmentPoint="RoofBoxes")", false, 0},
      {R"(CurrentAttachmentPoint="roof")", false, 0},
      {R"(CurrentAttachmentPoint=" Roof")", false, 0},
      {R"(CurrentAttachmentPoint="NoNumber")", true, 0},
      {R"(CurrentAttachmentPoint="Signed")", true, -4},
      {R"(CurrentAttachmentPoint="Split")", true, 12},
      {R"(CurrentAttachmentPoint="Later")", false, 0},
      {R"(CurrentAttachmentPoint="")", false, 0},
      {"", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attributes);
    pb::SensorBase target;
    importer_.importSensorBase(sensorWith(row.attributes), &target);
    // The value alone would not do. NoNumber is found and stores 0, which is also what an unset
    // field returns.
    EXPECT_EQ(target.has_attachmentpointid(), row.found);
    EXPECT_EQ(target.attachmentpointid(), row.id);
  }
}

TEST_F(ImportAttachmentPoint, LeavesTheIdAsItWasWithoutAMatch) {
  pb::SensorBase target;
  target.set_attachmentpointid(5);
  importer_.importSensorBase(sensorWith(R"(CurrentAttachmentPoint="Nowhere")"), &target);
  EXPECT_EQ(target.attachmentpointid(), 5);
  // The name Front would match in the document, so it is the null first argument that keeps the id
  // at 5.
  importer_.importAttachmentPoint(nullptr, sensorWith(R"(CurrentAttachmentPoint="Front")"),
                                  &target);
  EXPECT_EQ(target.attachmentpointid(), 5);
}

// Either decoy would show in the result, as 7 from the experiment or 8 from the sensor. The actor
// between them has no list, so the field must stay unset.
TEST_F(ImportAttachmentPoint, NeedsTheListOnTheObjectItself) {
  // Attachment points of the sensor's own element or of the experiment do not count.
  Document document(R"(<Experiment><AttachmentPointIds>
      <item><key><string>Front</string></key><value><int>7</int></value></item>
    </AttachmentPointIds>
    <Actors><Actor><Sensors><Sensor CurrentAttachmentPoint="Front"><AttachmentPointIds>
      <item><key><string>Front</string></key><value><int>8</int></value></item>
    </AttachmentPointIds></Sensor></Sensors></Actor></Actors></Experiment>)");
  xmlNode* actor = XmlUtils::xmlGetFirstChildNode(
      XmlUtils::xmlGetFirstChildNode(document.root(), "Actors"), "Actor");
  pb::SensorBase target;
  importer_.importSensorBase(
      XmlUtils::xmlGetFirstChildNode(XmlUtils::xmlGetFirstChildNode(actor, "Sensors"), "Sensor"),
      &target);
  EXPECT_FALSE(target.has_attachmentpointid());
}

}  // namespace
