/*
 * Walks the object lists of a parsed experiment, appends one world object per element to a
 * protobuf model and stores that model encoded. importDocument checks the root, then drives
 * WorldWalk, whose order of calls is the order of the objects in the result. readWorldModel runs
 * the same import through loadKORFile and decodes the payload again, so both ways yield the same
 * model.
 */
#include "ovix/KORWorldModelImporter.h"

#include <cctype>
#include <limits>

#include "xmlutils/XmlUtils.h"

namespace ovix {
namespace {

// The integer rule of the sensor importers, so that a sensor's world object id and the object's
// own id read alike: "12abc" gives 12, " 7" gives 7, "abc" gives 0; out-of-range values clamp.
bool readUniqueId(const xmlNode* element, int32_t* id) {
  // False means missing or empty, and *id is then untouched. Text without digits still returns
  // true, with 0.
  std::string text;
  if (!XmlUtils::xmlGetProp<std::string>(element, "UniqueId", &text) || text.empty()) {
    return false;
  }
  size_t position = 0;
  while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) {
    ++position;
  }
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // 64 bits hold every step: the loop stops once value exceeds 2147483648, so the next
  // multiplication by ten never starts from a larger number. "99999999999" stops after ten digits
  // and is clamped to 2147483647.
  int64_t value = 0;
  for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]));
       ++position) {
    value = value * 10 + (text[position] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  // The sign is applied before clamping, so "-2147483648" is kept exactly.
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  *id = static_cast<int32_t>(value);
  return true;
}

// Holds only a reference, so the model must outlive the walk. Objects are appended parent first,
// then what is nested in them.
class WorldWalk {
 public:
  explicit WorldWalk(pb::WorldModel& model) : model_(model) {}

  void objectList(const xmlNode* parent, const char* list, const char* item, bool carriesSensors) {
    for (const xmlNode* object =
             XmlUtils::xmlGetFirstChildNode(XmlUtils::xmlGetFirstChildNode(parent, list), item);
         object != nullptr; object = XmlUtils::xmlGetNextSimilarNode(object)) {
      worldObject(object, carriesSensors);
    }
  }

  void graphBasedElements(const xmlNode* parent) {
    for (const xmlNode* element = XmlUtils::xmlGetFirstChildNode(
             XmlUtils::xmlGetFirstChildNode(parent, "GraphBasedElements"), "GraphBasedElementBase");
         element != nullptr; element = XmlUtils::xmlGetNextSimilarNode(element)) {
      graphBasedElement(element);
    }
  }

 private:
  // Connecting elements have the same element name as their parent and may hold further ones,
  // hence the recursion. An element A connecting B and C gives A with its nested placements and
  // spots, then B, then C.
  void graphBasedElement(const xmlNode* element) {
    worldObject(element, false);
    for (const xmlNode* connected = XmlUtils::xmlGetFirstChildNode(
             XmlUtils::xmlGetFirstChildNode(element, "ConnectingElements"),
             "GraphBasedElementBase");
         connected != nullptr; connected = XmlUtils::xmlGetNextSimilarNode(connected)) {
      graphBasedElement(connected);
    }
  }

  // The object's own fields are filled before the nested lists append theirs. objectList calls
  // back into this method, so placements and spots are followed at any depth.
  void worldObject(const xmlNode* element, bool carriesSensors) {
    pb::WorldObject& object = *model_.add_worldobject();
    int32_t id = 0;
    if (readUniqueId(element, &id)) object.set_uniqueid(id);
    std::string name;
    if (XmlUtils::xmlGetProp<std::string>(element, "Name", &name)) object.set_name(name);
    // The element's presence decides; an empty "Sensors" counts too.
    object.set_canhavesensor(carriesSensors ||
                             XmlUtils::xmlGetFirstChildNode(element, "Sensors") != nullptr);
    objectList(element, "LinePlacements", "LinePlacementBase", false);
    // The item name here differs from the "DirtSpot" used in the list under "Environment".
    objectList(element, "DirtSpots", "Dirt_x0020_Spots", false);
  }

  pb::WorldModel& model_;
};

}  // namespace

zel::Error KORWorldModelImporter::importDocument(xmlDoc* document, zel::EncodedData* encoded) {
  const xmlNode* root = xmlDocGetRootElement(document);
  // A document without a root element is refused here as well, with an empty name in the message.
  if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "Experiment") != 0) {
    const std::string rootName = root ? reinterpret_cast<const char*>(root->name) : "";
    return zel::Error(kNotAnExperiment, "The root element of the KOR file is \"" + rootName +
                                            "\", not \"Experiment\"");
  }
  pb::WorldModel model;
  WorldWalk walk(model);
  // Reordering these calls reorders the objects in the encoded model.
  walk.objectList(root, "Actors", "Actor", true);
  const xmlNode* environment = XmlUtils::xmlGetFirstChildNode(root, "Environment");
  walk.objectList(environment, "Underlays", "Underlay", false);
  walk.objectList(environment, "NatureElements", "NatureElement", false);
  walk.objectList(environment, "DirtSpots", "DirtSpot", false);
  const xmlNode* infrastructure = XmlUtils::xmlGetFirstChildNode(root, "InfraStructure");
  walk.graphBasedElements(infrastructure);
  walk.objectList(infrastructure, "RoadSegments", "RoadSegment", false);
  walk.objectList(infrastructure, "Buildings", "Building", false);
  walk.objectList(infrastructure, "AbstractObjects", "AbstractObject", false);
  walk.objectList(infrastructure, "TrafficSigns", "TrafficSign", false);
  walk.objectList(infrastructure, "InfraOthers", "InfraOther", false);
  walk.objectList(infrastructure, "SensorHolders", "SensorHolder", true);
  walk.objectList(root, "Paths", "Path", false);
  // *encoded is first touched here, so an exception during the walk leaves it as it was.
  if (!encoded->encodeProtobuf(model)) {
    return zel::Error(kImportFailed, "The world model cannot be encoded");
  }
  return zel::Error();
}

zel::Error KORWorldModelImporter::readWorldModel(const std::string& fileName,
                                                 pb::WorldModel* model) {
  KORWorldModelImporter importer;
  zel::EncodedData encoded;
  zel::Error error = importer.loadKORFile(fileName, &encoded);
  // importDocument sees only the tree and cannot name the file, so the name is added here under
  // the same code.
  if (error.getCode() == kNotAnExperiment) {
    return zel::Error(kNotAnExperiment, "KOR file \"" + fileName + "\": " + error.getMessage());
  }
  if (!error.isSuccess()) return error;
  // Decoding goes into a local message, and *model changes only by the swap after success. Its
  // former content is then freed with read.
  pb::WorldModel read;
  if (!read.ParseFromString(encoded.getPayload())) {
    return zel::Error(kImportFailed, "KOR file \"" + fileName + "\": world model unreadable");
  }
  model->Swap(&read);
  return zel::Error();
}

}  // namespace ovix
