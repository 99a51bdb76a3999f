/*
 * Translates the lidar parts of a KOR file's XML into model_, which encodeModel then serialises as
 * the payload. Entries whose sensor type is not "LidarSensor" are passed over, both among an
 * object's sensors and among the reflection properties. The desired accuracy goes into sensors
 * already in the model, so importSensorSettings has to follow importObjectSensors for it to take
 * effect.
 */
#include "lidar/LidarModelKORImporter.h"

#include <string>

#include "sensorbase/NumberText.h"
#include "sensorbase/XmlAttributeReaders.h"

using XmlUtils::xmlGetFirstChildNode;
using XmlUtils::xmlGetNextSimilarNode;
using XmlUtils::xmlGetProp;

namespace {
const char kLidarSensorType[] = "LidarSensor";
}  // namespace

LidarModelKORImporter::LidarModelKORImporter() : model_(std::make_unique<pb::LidarModel>()) {}

LidarModelKORImporter::~LidarModelKORImporter() = default;

void LidarModelKORImporter::clearModel() { model_->Clear(); }

void LidarModelKORImporter::encodeModel(zel::EncodedData* encoded) {
  model_->SerializeToString(encoded->mutablePayload());
  encoded->setKind(zel::EncodedData::kKindProtobuf);
}

void LidarModelKORImporter::importObjectSensors(xmlNode* object) {
  xmlNode* sensors = xmlGetFirstChildNode(object, "Sensors");
  if (sensors == nullptr) return;
  // Read once for all the object's sensors.
  int objectId = 0;
  const bool hasObjectId = xmlGetProp(object, "UniqueId", &objectId);
  for (xmlNode* sensor = xmlGetFirstChildNode(sensors, "Sensor"); sensor != nullptr;
       sensor = xmlGetNextSimilarNode(sensor)) {
    // Fresh for each element, so a sensor without a type cannot take over the one before it and is
    // skipped.
    std::string type;
    xmlGetProp(sensor, "type", &type);
    if (type != kLidarSensorType) continue;

    pb::LidarSensor* lidar = model_->add_sensor();
    lidar->mutable_scannersensor();
    // Without a UniqueId the field is not touched, so no id of 0 is written for the object.
    if (hasObjectId) {
      lidar->mutable_scannersensor()->mutable_sensorbase()->set_worldobjectid(objectId);
    }
    importLidarSensor(sensor, lidar);
  }
}

void LidarModelKORImporter::importLidarSensor(xmlNode* sensor, pb::LidarSensor* lidar) {
  pb::ScannerSensor* scanner = lidar->mutable_scannersensor();
  importScannerSensor(sensor, scanner);
  // Set after importScannerSensor, so it replaces whatever that call stored in this field.
  scanner->set_beamwidthsincludedinfieldofview(true);
  double percent = 0;
  if (xmlGetProp(sensor, "AtmosphericTransmittancePerc", &percent)) {
    lidar->set_atmospherictransmittanceperc(percent);
  }
  // Whatever the file says: a lidar always computes these and reports the
  // closest object first.
  scanner->set_computeincidenceangle(true);
  scanner->set_computeenergyflux(true);
  scanner->set_computedopplervelocity(true);
  scanner->set_reportclosestobjectfirst(true);
  scanner->set_ormtechnologyfilter("DefaultORMTechnology");
}

void LidarModelKORImporter::importSensorSettings(xmlNode* settings) {
  double number = 0;
  if (xmlGetProp(settings, "LidarDesiredAccuracy", &number)) {
    for (pb::LidarSensor& lidar : *model_->mutable_sensor()) {
      // The file gives percent and the model takes a fraction: 5 becomes 0.05.
      lidar.mutable_scannersensor()->set_desiredaccuracy(number / 100);
    }
  }
  // The mutable accessor creates the submessage, so the model has a sensorModelBase afterwards
  // even when the file names neither clipping distance.
  pb::SensorModelBase* base = model_->mutable_sensormodelbase();
  if (xmlGetProp(settings, "LidarFarClippingDistance", &number)) {
    base->set_farclippingdistance(number);
  }
  if (xmlGetProp(settings, "LidarNearClippingDistance", &number)) {
    base->set_nearclippingdistance(number);
  }
}

void LidarModelKORImporter::importObjectTypeSettings(xmlNode* settings) {
  xmlNode* properties = xmlGetFirstChildNode(settings, "ObjectProperties");
  for (xmlNode* item = xmlGetFirstChildNode(properties, "item"); item != nullptr;
       item = xmlGetNextSimilarNode(item)) {
    xmlNode* key = xmlGetFirstChildNode(item, "key");
    xmlNode* value = xmlGetFirstChildNode(item, "value");
    if (key == nullptr || value == nullptr) continue;
    xmlNode* tuple = xmlGetFirstChildNode(key, "SensorObjectTuple");
    std::string sensorType;
    xmlGetProp(tuple, "SensorType", &sensorType);
    if (sensorType != kLidarSensorType) continue;

    std::string typeName;
    xmlGetProp(tuple, "VelorinObjectType", &typeName);
    int typeId = 0;
    const bool hasTypeId = xmlGetProp(tuple, "VelorinObjectTypeId", &typeId);
    // Parsed before the property is added, so a text that is not a number throws without leaving a
    // half-filled entry in the model.
    const double percentage = sensorbase::stod(
        XmlUtils::xmlNodeGetContentAsString(xmlGetFirstChildNode(value, "double")));

    pb::TargetReflectionProperty* property = model_->add_targetreflectionproperties();
    property->set_targettypename(typeName);
    property->set_reflectionpercentage(percentage);
    if (hasTypeId) property->set_targettypeid(typeId);
  }
}

// The object stays owned by model_; the caller fills it in but must not delete it.
pb::SensorDetectable* LidarModelKORImporter::addSensorDetectable() { return model_->add_object(); }
