#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lidar.pb.h"
#include "ovix/IExperimentValidator.h"
#include "scannersensor/ScannerSensorPluginConfig.h"
#include "zel/EncodedData.h"

// The configuration a host gets from velorin_get_config: the lidar's names,
// the run's lidar model (from the KOR file or the bundle), its initial data
// objects, and the checks and visits of an experiment's lidars.
class LidarPluginConfig : public ScannerSensorPluginConfig, public ovix::IExperimentValidator {
 public:
  // Initial flags of the three data objects.
  static constexpr int32_t kLidarModelFlags = 12;
  static constexpr int32_t kResultModelFlags = 4;
  static constexpr int32_t kAnnotationModelFlags = 12;
  // Code of an import whose result does not parse as a lidar model.
  static constexpr int32_t kImportedModelUnreadable = 30011997;

  // An empty model with near and far clipping distances of 1 and 10000 metres.
  LidarPluginConfig();
  ~LidarPluginConfig() override;

  // "ovix/lidarmodel" -> the model.
  std::unordered_map<std::string, google::protobuf::Message*> getDataModels() override;
  // Imports the KOR file into the model. The import's error comes back
  // unchanged; so does kImportedModelUnreadable. The model changes only on
  // success.
  zel::Error loadExperimentFile() override;
  // "ovix/lidarmodel": the model.
  void addInitialDataObjects() override;
  // "ovix/lidarresultmodel": a result with unique id and name per sensor.
  void addInitialResultDataObjects() override;
  // "ovix/lidarsensorannotationsmodel": an annotation model with the unique id per sensor.
  void addInitialAnnotationDataObjects() override;
  int getSensorCount() const override;
  // Throws std::out_of_range outside 0 to getSensorCount() - 1.
  std::string getSensorName(int index) const override;

  // The problems ovix::validateSensorBase finds with each lidar against the
  // world model, the last lidar's first; appends {unique id, name} of each
  // lidar in model order. Throws std::runtime_error when the experiment lacks
  // its lidar model or world model, std::bad_cast when one has another type.
  std::vector<std::string> validateExperiment(
      const ovix::pb_objects::Experiment& experiment,
      std::vector<std::pair<int, std::string>>& sensors) const override;
  // Calls visit with a wrapper of each lidar, in model order; the wrappers are
  // gone afterwards, also when visit throws.
  void forEachSensor(ovix::pb_objects::Experiment& experiment,
                     const std::function<void(ovix::pb_objects::IObject*)>& visit) const override;

  const pb::LidarModel& getModel() const { return model; }

  // Replaces *model with the lidar model in encoded, an import's result. When
  // the payload does not parse, returns kImportedModelUnreadable naming
  // korFileName and leaves *model as it was.
  static zel::Error takeImportedModel(const zel::EncodedData& encoded,
                                      const std::string& korFileName, pb::LidarModel* model);

 private:
  pb::LidarModel model;
};
