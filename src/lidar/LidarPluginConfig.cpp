/*
 * Keeps the lidar model of an experiment and derives the plug-in's other data from it.
 * loadExperimentFile imports a KOR file into encoded form, and takeImportedModel replaces the
 * model with the decoded result. The addInitial methods publish the model, a result entry per
 * sensor and an annotation entry per sensor, so they have to run after the import to cover its
 * sensors. validateExperiment and forEachSensor work on the experiment passed in and not on the
 * member model.
 */
#include "lidar/LidarPluginConfig.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "annotationmodel.pb.h"
#include "lidar/LidarModelKORImporter.h"
#include "lidar/LidarNames.h"
#include "lidar/LidarSensor.h"
#include "ovix/Experiment.h"
#include "ovix/ProtobufBundle.h"
#include "ovix/SensorValidation.h"
#include "scannersensor.pb.h"

namespace {

const pb::SensorBase& sensorBaseOf(const pb::LidarSensor& lidar) {
  return lidar.scannersensor().sensorbase();
}

}  // namespace

zel::Error LidarPluginConfig::takeImportedModel(const zel::EncodedData& encoded,
                                                const std::string& korFileName,
                                                pb::LidarModel* model) {
  // Decoded into a temporary, so an unreadable payload leaves the caller's model as it was.
  pb::LidarModel imported;
  if (!imported.ParseFromString(encoded.getPayload())) {
    return zel::Error(kImportedModelUnreadable,
                      "The import of KOR file \"" + korFileName + "\" gave no lidar model");
  }
  // Exchanges the contents instead of copying them; the previous model goes with the temporary.
  model->Swap(&imported);
  return zel::Error();
}

LidarPluginConfig::LidarPluginConfig()
    : ScannerSensorPluginConfig(lidar::kPluginName, lidar::kFederateName, lidar::kDisplayName,
                                lidar::kConfigDirName, lidar::kAssignmentsFileName) {
  // Starting values for a configuration without an import; a successful one replaces the whole
  // model, these distances included.
  model.mutable_sensormodelbase()->set_nearclippingdistance(1.0);
  model.mutable_sensormodelbase()->set_farclippingdistance(10000.0);
}

LidarPluginConfig::~LidarPluginConfig() = default;

std::unordered_map<std::string, google::protobuf::Message*> LidarPluginConfig::getDataModels() {
  // The pointer leads to the member itself, so changes made through it show here, and it must not
  // outlive this object.
  return {{lidar::kLidarModelName, &model}};
}

zel::Error LidarPluginConfig::loadExperimentFile() {
  zel::EncodedData encoded;
  LidarModelKORImporter importer;
  const std::string& korFileName = getPluginConfigData()->getKorFileName();
  zel::Error error = importer.loadKORFile(korFileName, &encoded);
  if (error.getCode() != 0) return error;
  return takeImportedModel(encoded, korFileName, &model);
}

void LidarPluginConfig::addInitialDataObjects() {
  getPluginConfigData()->addInitialDataObject(lidar::kLidarModelName, model, kLidarModelFlags);
}

void LidarPluginConfig::addInitialResultDataObjects() {
  // Built for the data only, so handed over rather than copied.
  auto results = std::make_unique<pb::ScannerSensorResultModel>();
  // One slot per sensor up front, so adding results does not regrow the array.
  results->mutable_sensorresult()->Reserve(model.sensor_size());
  for (const pb::LidarSensor& lidar : model.sensor()) {
    pb::ScannerSensorResult* result = results->add_sensorresult();
    result->set_uniqueid(sensorBaseOf(lidar).uniqueid());
    result->set_name(sensorBaseOf(lidar).name());
  }
  getPluginConfigData()->addInitialResultDataObject(lidar::kLidarResultModelName,
                                                    std::move(results), kResultModelFlags);
}

void LidarPluginConfig::addInitialAnnotationDataObjects() {
  auto annotations = std::make_unique<pb::SensorsAnnotationsModel>();
  annotations->mutable_annotationsmodel()->Reserve(model.sensor_size());
  for (const pb::LidarSensor& lidar : model.sensor()) {
    annotations->add_annotationsmodel()->set_uniqueid(sensorBaseOf(lidar).uniqueid());
  }
  getPluginConfigData()->addInitialResultDataObject(lidar::kLidarAnnotationModelName,
                                                    std::move(annotations), kAnnotationModelFlags);
}

int LidarPluginConfig::getSensorCount() const { return model.sensor_size(); }

std::string LidarPluginConfig::getSensorName(int index) const {
  // With three sensors, 0 to 2 pass and index 3 throws with "outside 0 to 2".
  if (index < 0 || index >= model.sensor_size()) {
    throw std::out_of_range("Lidar sensor index " + std::to_string(index) + " is outside 0 to " +
                            std::to_string(model.sensor_size() - 1));
  }
  return sensorBaseOf(model.sensor(index)).name();
}

std::vector<std::string> LidarPluginConfig::validateExperiment(
    const ovix::pb_objects::Experiment& experiment,
    std::vector<std::pair<int, std::string>>& sensors) const {
  // getDataModel throws std::runtime_error naming a data model the experiment lacks.
  const ovix::DataModelSet& dataModels = experiment.getDataModels();
  // The cast to a reference throws std::bad_cast if the object stored under this name has another
  // type.
  const auto& lidarModel =
      dynamic_cast<const pb::LidarModel&>(dataModels.getDataModel(lidar::kLidarModelName));
  const auto& worldModel = dynamic_cast<const pb::WorldModel&>(
      dataModels.getDataModel(ovix::ProtobufBundle::getWorldModelDataObjectName()));

  // Each lidar's messages go in front of the earlier ones': collected per
  // lidar, then joined from the last lidar back.
  std::vector<std::vector<std::string>> perLidar;
  perLidar.reserve(static_cast<size_t>(lidarModel.sensor_size()));
  for (const pb::LidarSensor& lidar : lidarModel.sensor()) {
    const pb::SensorBase& base = sensorBaseOf(lidar);
    // This list keeps the model's order and whatever the caller already had in it; only the
    // messages are reversed.
    sensors.emplace_back(base.uniqueid(), base.name());
    perLidar.push_back(ovix::validateSensorBase(base, worldModel).messages);
  }
  std::vector<std::string> messages;
  // If the first lidar gives a1 and a2 and the second b1, the result is b1, a1, a2: the lidars are
  // reversed, each one's own messages are not.
  for (auto it = perLidar.rbegin(); it != perLidar.rend(); ++it) {
    messages.insert(messages.end(), std::make_move_iterator(it->begin()),
                    std::make_move_iterator(it->end()));
  }
  return messages;
}

void LidarPluginConfig::forEachSensor(
    ovix::pb_objects::Experiment& experiment,
    const std::function<void(ovix::pb_objects::IObject*)>& visit) const {
  // The wrappers are owned here, so they go also when visit throws.
  const auto lidars = lidar::pb_objects::getLidarSensors(experiment);
  // The pointer passed to visit is valid only until this method returns, so visit must not keep
  // it.
  for (const auto& lidar : lidars) visit(lidar.get());
}
