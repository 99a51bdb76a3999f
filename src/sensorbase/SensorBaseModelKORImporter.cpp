/*
 * Walks the XML tree of an experiment, visits each listed object and ends by encoding the
 * collected model. Object lists and nested graph elements both lead to importWorldObject, which
 * passes the object on to importObjectSensors. importSensorBase copies the attributes common to
 * sensors into a message and looks up the attachment point through a table kept per object. That
 * table lives only as long as one importDocument call, and documentPoints_ gives the methods below
 * access to it.
 */
#include "sensorbase/SensorBaseModelKORImporter.h"

#include <iostream>

#include "sensorbase/NumberText.h"
#include "sensorbase/XmlAttributeReaders.h"

using XmlUtils::xmlGetFirstChildNode;
using XmlUtils::xmlGetNextSimilarNode;
using XmlUtils::xmlGetProp;

SensorBaseModelKORImporter::SensorBaseModelKORImporter() = default;
SensorBaseModelKORImporter::~SensorBaseModelKORImporter() = default;

zel::Error SensorBaseModelKORImporter::importDocument(xmlDoc* document, zel::EncodedData* encoded) {
  // Runs before the root check, so it also happens for a document that is then refused, while the
  // encoding does not.
  clearModel();
  xmlNode* root = xmlDocGetRootElement(document);
  // An empty document has no root, so the null test must come before the name is read.
  if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "Experiment") != 0) {
    std::cerr << "Failed to find Experiment node in KOR file" << std::endl;
    return zel::Error(kNoExperimentNode);
  }

  AttachmentPoints points;
  // The table is local to this call and the member only points to it. Its key is a node address,
  // which means nothing once the document is gone, so it must not outlive the import.
  documentPoints_ = &points;
  // Clears the pointer on every way out, including exceptions such as those stoi throws for a bad
  // attribute. Being declared after the table, it is destroyed first, so the member never points
  // to a dead table.
  struct Reset {
    AttachmentPoints*& target;
    ~Reset() { target = nullptr; }
  } reset{documentPoints_};

  beginExperimentImport(root);
  importObjectList(root, "Actors", "Actor");
  if (xmlNode* environment = xmlGetFirstChildNode(root, "Environment")) {
    importObjectList(environment, "Underlays", "Underlay");
    importObjectList(environment, "NatureElements", "NatureElement");
    importObjectList(environment, "DirtSpots", "DirtSpot");
  }
  if (xmlNode* infrastructure = xmlGetFirstChildNode(root, "InfraStructure")) {
    importGraphBasedElements(infrastructure);
    importObjectList(infrastructure, "RoadSegments", "RoadSegment");
    importObjectList(infrastructure, "Buildings", "Building");
    importObjectList(infrastructure, "AbstractObjects", "AbstractObject");
    importObjectList(infrastructure, "TrafficSigns", "TrafficSign");
    importObjectList(infrastructure, "InfraOthers", "InfraOther");
    importObjectList(infrastructure, "SensorHolders", "SensorHolder");
  }
  importObjectList(root, "Paths", "Path");
  // After every object list, so the settings reach all sensors of the experiment.
  if (xmlNode* settings = xmlGetFirstChildNode(root, "SensorSettings")) {
    importSensorSettings(settings);
  }
  endExperimentImport(root);
  // Encoding comes after the end hook, so what that hook still changes in the model can be part of
  // the result.
  encodeModel(encoded);
  return zel::Error(zel::Error::kSuccess);
}

void SensorBaseModelKORImporter::beginExperimentImport(xmlNode*) {}

void SensorBaseModelKORImporter::endExperimentImport(xmlNode*) {}

// A missing list is normal and imports nothing. Items are visited in document order.
void SensorBaseModelKORImporter::importObjectList(xmlNode* parent, const char* listName,
                                                  const char* itemName) {
  xmlNode* list = xmlGetFirstChildNode(parent, listName);
  if (list == nullptr) return;
  for (xmlNode* item = xmlGetFirstChildNode(list, itemName); item != nullptr;
       item = xmlGetNextSimilarNode(item)) {
    importWorldObject(item);
  }
}

void SensorBaseModelKORImporter::importWorldObject(xmlNode* object) { importObjectSensors(object); }

void SensorBaseModelKORImporter::importGraphBasedElements(xmlNode* infrastructure) {
  xmlNode* elements = xmlGetFirstChildNode(infrastructure, "GraphBasedElements");
  for (xmlNode* element = xmlGetFirstChildNode(elements, "GraphBasedElementBase");
       element != nullptr; element = xmlGetNextSimilarNode(element)) {
    importGraphBasedElement(element);
  }
}

// Elements are imported before the elements connected to them, depth first: if A connects B and C,
// and B connects D, the order is A, B, D, C.
void SensorBaseModelKORImporter::importGraphBasedElement(xmlNode* element) {
  importWorldObject(element);
  // Recursion depth is bounded by the parser's element depth limit.
  xmlNode* connecting = xmlGetFirstChildNode(element, "ConnectingElements");
  for (xmlNode* child = xmlGetFirstChildNode(connecting, "GraphBasedElementBase"); child != nullptr;
       child = xmlGetNextSimilarNode(child)) {
    importGraphBasedElement(child);
  }
}

// A field is only set when its attribute or child element is found; otherwise the target keeps
// what it held. Angles are given in degrees and stored in radians.
void SensorBaseModelKORImporter::importSensorBase(xmlNode* sensor, pb::SensorBase* target) {
  int integer = 0;
  double number = 0;
  bool flag = false;
  std::string text;

  if (xmlGetProp(sensor, "UniqueId", &integer)) target->set_uniqueid(integer);
  if (xmlGetProp(sensor, "id", &text)) target->set_name(text);
  // The same string serves several attributes, so it is emptied to keep one value from carrying
  // over into the next.
  text.clear();
  if (xmlGetProp(sensor, "Description", &text)) target->set_description(text);
  if (xmlNode* location = xmlGetFirstChildNode(sensor, "Location")) {
    // The pose is reached through mutable accessors inside the condition, so a sensor with neither
    // Location nor Orientation gets no pose from here.
    ovix::parseVector3d(location, target->mutable_relativepose()->mutable_position());
  }
  if (xmlNode* orientation = xmlGetFirstChildNode(sensor, "Orientation")) {
    ovix::parseOrientation(orientation, target->mutable_relativepose()->mutable_orientation());
  }
  if (xmlGetProp(sensor, "Visualize", &flag)) target->set_visualize(flag);
  if (xmlGetProp(sensor, "Annotate", &flag)) target->set_annotate(flag);
  text.clear();
  if (xmlGetProp(sensor, "BeamColor", &text)) {
    ovix::parseColor(text, target->mutable_beamcolor());
  }
  // After the colour, so it overrides the colour text's alpha.
  text.clear();
  if (xmlGetProp(sensor, "VisualizedAlpha", &text)) {
    // The colour is created here if there was no BeamColor. Text after the number is ignored, but
    // a text without a leading integer, or one outside the int range, throws out of this method.
    target->mutable_beamcolor()->set_a(sensorbase::stoi(text));
  }
  if (xmlGetProp(sensor, "FovAzimuth", &number)) {
    target->set_fovazimuth(sensorbase::degreesToRadians(number));
  }
  if (xmlGetProp(sensor, "FovElevation", &number)) {
    target->set_fovelevation(sensorbase::degreesToRadians(number));
  }
  // The sensor element sits in its object's "Sensors" list.
  xmlNode* object = sensor->parent != nullptr ? sensor->parent->parent : nullptr;
  importAttachmentPoint(object, sensor, target);
}

void SensorBaseModelKORImporter::importAttachmentPoint(xmlNode* object, xmlNode* sensor,
                                                       pb::SensorBase* target) {
  // The grandparent of a sensor can be the document node rather than an element, for example when
  // the sensor's parent is the root, and such a node has no attachment points.
  if (object == nullptr || object->type != XML_ELEMENT_NODE) return;
  std::string current;
  // Tested before the table is needed, so the list of an object is not read for sensors that name
  // no point.
  if (!xmlGetProp(sensor, "CurrentAttachmentPoint", &current)) return;
  // During importDocument the shared table is used, so consecutive sensors of one object read its
  // list once. Outside of it the local table serves this single lookup and is dropped.
  AttachmentPoints single;
  AttachmentPoints& points = documentPoints_ != nullptr ? *documentPoints_ : single;
  if (points.object != object) readAttachmentPoints(object, points);
  const auto found = points.ids.find(current);
  // A name that is not in the table leaves the id unset instead of failing the import.
  if (found != points.ids.end()) target->set_attachmentpointid(found->second);
}

void SensorBaseModelKORImporter::readAttachmentPoints(const xmlNode* object,
                                                      AttachmentPoints& points) {
  // Cleared first and set again only at the end, so if reading throws halfway, the partial table
  // is not taken for the complete one of this object.
  points.object = nullptr;
  points.ids.clear();
  xmlNode* ids = xmlGetFirstChildNode(object, "AttachmentPointIds");
  for (xmlNode* item = xmlGetFirstChildNode(ids, "item"); item != nullptr;
       item = xmlGetNextSimilarNode(item)) {
    xmlNode* key = xmlGetFirstChildNode(item, "key");
    xmlNode* name = xmlGetFirstChildNode(key, "AttachmentPoint");
    // The name may sit in either of two child elements of the key, and AttachmentPoint wins if
    // both exist. An item with neither is skipped.
    if (name == nullptr) name = xmlGetFirstChildNode(key, "string");
    if (name == nullptr) continue;
    // A value text without digits gives the id 0, and the item stays in the table.
    xmlNode* value = xmlGetFirstChildNode(item, "value");
    // emplace keeps the first item of a name.
    points.ids.emplace(XmlUtils::xmlNodeGetContentAsString(name),
                       sensorbase::toIntOrZero(XmlUtils::xmlNodeGetContentAsString(
                           xmlGetFirstChildNode(value, "int"))));
  }
  points.object = object;
}
