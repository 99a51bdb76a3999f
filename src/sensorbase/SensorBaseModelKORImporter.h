#pragma once

#include <string>
#include <unordered_map>

#include "ovix/KORImporter.h"
#include "sensorbase/Angles.h"
#include "sensorcommon.pb.h"

// First level of the KOR importers: walks the experiment document in a fixed
// order, hands every world-object element to importWorldObject, and reads the
// generic settings of a sensor element. The levels below own the model.
class SensorBaseModelKORImporter : public ovix::KORImporter {
 public:
  // The code of a document whose root element is not "Experiment".
  static constexpr int32_t kNoExperimentNode = 30011990;

  SensorBaseModelKORImporter();
  ~SensorBaseModelKORImporter() override;

  // Clears the model, walks the document and stores the model in *encoded.
  // A root that is not "Experiment" gives kNoExperimentNode (and a line on
  // standard error) with *encoded untouched. Exceptions of the levels
  // (unreadable required numbers) pass through; nothing is stored then.
  zel::Error importDocument(xmlDoc* document, zel::EncodedData* encoded) override;

  virtual void clearModel() = 0;
  virtual void encodeModel(zel::EncodedData* encoded) = 0;
  virtual void beginExperimentImport(xmlNode* root);
  virtual void endExperimentImport(xmlNode* root);
  // importWorldObject for every itemName child of parent's first listName child.
  virtual void importObjectList(xmlNode* parent, const char* listName, const char* itemName);
  // At this level: importObjectSensors.
  virtual void importWorldObject(xmlNode* object);
  virtual void importSensorSettings(xmlNode* settings) = 0;
  virtual void importObjectSensors(xmlNode* object) = 0;

  // The graph-based elements of "InfraStructure", each before the elements it
  // connects, depth first.
  void importGraphBasedElements(xmlNode* infrastructure);
  void importGraphBasedElement(xmlNode* element);

  // The generic settings of a sensor element; fields whose source is absent
  // keep their value. Angles are stored in radians.
  void importSensorBase(xmlNode* sensor, pb::SensorBase* target);
  // The id of the sensor's "CurrentAttachmentPoint" among the object's
  // "AttachmentPointIds"; left as it was when nothing matches. During
  // importDocument an object's list is read once for all its sensors.
  void importAttachmentPoint(xmlNode* object, xmlNode* sensor, pb::SensorBase* target);

 private:
  // An object element's attachment points: each name with the id of its first
  // item in document order.
  struct AttachmentPoints {
    const xmlNode* object = nullptr;
    std::unordered_map<std::string, int> ids;
  };
  static void readAttachmentPoints(const xmlNode* object, AttachmentPoints& points);

  // Set only while importDocument runs, when the document's nodes cannot be
  // freed and their addresses not reused: the points of the object read last.
  AttachmentPoints* documentPoints_ = nullptr;
};
