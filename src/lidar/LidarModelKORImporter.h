#pragma once

#include <memory>

#include "lidar.pb.h"
#include "scannersensor/ScannerSensorModelKORImporter.h"

// Last level of the KOR importers: owns the lidar model an import fills and
// stores it, encoded, at the end of the walk. One importer serves one
// loadKORFile call; every import starts from an empty model.
class LidarModelKORImporter : public ScannerSensorModelKORImporter {
 public:
  LidarModelKORImporter();
  ~LidarModelKORImporter() override;

  // No sensors, objects or reflection properties; no sensorModelBase.
  void clearModel() override;
  // Replaces the payload with the model's binary encoding and sets kind 3.
  void encodeModel(zel::EncodedData* encoded) override;
  // "LidarDesiredAccuracy" (percent) for every lidar, and the clipping distances.
  void importSensorSettings(xmlNode* settings) override;
  // The object's "LidarSensor" sensors, appended in document order.
  void importObjectSensors(xmlNode* object) override;
  // The reflection percentage per object type for lidar sensors. A "double"
  // text without a number raises std::invalid_argument "invalid stod
  // argument"; one out of a double's range std::out_of_range "stod argument
  // out of range".
  void importObjectTypeSettings(xmlNode* settings) override;
  pb::SensorDetectable* addSensorDetectable() override;

  // Scanner settings of the element, then what every lidar computes and reports.
  void importLidarSensor(xmlNode* sensor, pb::LidarSensor* lidar);

  const pb::LidarModel& model() const { return *model_; }

 private:
  std::unique_ptr<pb::LidarModel> model_;
};
