#pragma once

#include "scannersensor.pb.h"
#include "sensorbase/SensorBaseModelKORImporter.h"

// Second level of the KOR importers: the settings every scanner-like sensor
// shares and the detection information of world objects. Which sensors
// belong to the sensor kind, and the model, are the subclass's.
class ScannerSensorModelKORImporter : public SensorBaseModelKORImporter {
 public:
  ScannerSensorModelKORImporter();
  ~ScannerSensorModelKORImporter() override;

  // Reads the root's "VelorinObjectTypeSettings", when there is one.
  void endExperimentImport(xmlNode* root) override;
  // Detection information, then the object's sensors, then the objects nested
  // in "LinePlacements" and "DirtSpots", each after its parent.
  void importWorldObject(xmlNode* object) override;
  // Nothing at this level.
  virtual void importObjectTypeSettings(xmlNode* settings);
  // Appends a new, empty entry to the model's detectable objects.
  virtual pb::SensorDetectable* addSensorDetectable() = 0;

  // Fills target from a sensor element; angles in radians, spacings in metres.
  // The sensor base, field of view, three drift and five noise entries are
  // always present afterwards.
  void importScannerSensor(xmlNode* sensor, pb::ScannerSensor* target);
  // The object's detection information; null when it has no "UniqueId" or no
  // "SensorInfo"/"RAVSensorInfo".
  pb::SensorDetectable* importSensorDetectable(xmlNode* object);
  // "Pyramid", "Cone", "Elliptical_Cone", "Pencil"; any other text is beamTypeUnknown.
  void parseBeamType(const std::string& text, pb::ScannerSensor_BeamInfo* beam);
  // The attributes "Drift" + axis + "Type", "GaussianSigma", "UnidirectionalRate";
  // convert: the sigma and rate are degrees, stored in radians.
  void importDriftInfo(xmlNode* sensor, const char* axis, pb::DriftInfo* target, bool convert);
  // A noise type attribute and a sigma attribute; convert: an additive sigma
  // is degrees, stored in radians.
  void importNoiseInfo(xmlNode* sensor, const char* typeAttribute, const char* valueAttribute,
                       pb::ScannerSensor_NoiseInfo* target, bool convert);
};
