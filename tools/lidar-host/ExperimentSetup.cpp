/*
 * Loads an experiment through the plug-in's configuration and gathers what the host tool needs to
 * show or run it. The constructor does all the work in a fixed order: configure, create modules,
 * find the published lidar model, read the world model, build an editing experiment from both,
 * then describe sensors and modules and validate. Each step reads members set by the ones before
 * it, and a failed step throws std::runtime_error. A sensor whose output size can't be determined
 * is the exception: it is listed with its problem.
 */
#include "ExperimentSetup.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "PluginExports.h"
#include "host/ObjectFunctions.h"
#include "ovix/ErrorCodes.h"
#include "ovix/Experiment.h"
#include "ovix/IExperimentValidator.h"
#include "ovix/KORWorldModelImporter.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "ovix/ProtobufBundleFileSerializer.h"
#include "sensorcommon.pb.h"

namespace lidarhost {
namespace {

const std::string kLidarModelName = "ovix/lidarmodel";

// Turns an export's return code into an exception; 0 is the only success value.
void require(const char* exportName, int code) {
  if (code != 0) throw std::runtime_error(PluginExports::describeFailure(exportName, code));
}

std::string folderOf(const std::string& file) {
  // A bare file name has an empty parent path, which becomes "." for the current directory.
  // "/runs/a/x.kor" gives "/runs/a".
  const std::string folder = std::filesystem::path(file).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

// The configuration is created and freed by the plug-in's own functions, so the plug-in must stay
// loaded as long as this object lives.
ExperimentSetup::ExperimentSetup(const PluginExports& exports, const std::string& experimentFile,
                                 const std::string& bundleFile)
    : config_(exports.velorin_get_config(), ConfigDeleter{exports.velorin_free_config}) {
  if (config_ == nullptr) throw std::runtime_error("velorin_get_config gave no configuration");
  configure("ExperimentPath", folderOf(experimentFile));
  if (bundleFile.empty()) {
    configure("KOR", experimentFile);
  } else {
    // Checked before the name reaches the plug-in, so that a wrong extension gives a clear
    // message.
    checkBundleName(bundleFile);
    configure("Protobuf", bundleFile);
  }
  const zel::Error created = config_->createModules();
  if (!created.isSuccess()) {
    throw std::runtime_error("createModules failed with zel::Error " +
                             std::to_string(created.getCode()) + ": " + created.getMessage());
  }
  // A model under the right name but of another type casts to null and is then reported as not
  // published. The pointer refers to a message held by the configuration's data, so it is usable
  // only while config_ exists.
  for (const zel::InitialDataObject& object : getConfigData().getInitialDataObjects()) {
    if (object.name == kLidarModelName) {
      lidarModel_ = dynamic_cast<const pb::LidarModel*>(object.message.get());
    }
  }
  if (lidarModel_ == nullptr) {
    throw std::runtime_error("the configuration published no \"" + kLidarModelName + "\"");
  }

  // The configuration supplies the lidar model, while the world model is read here separately,
  // from the same source that was configured above.
  if (bundleFile.empty()) {
    const zel::Error read =
        ovix::KORWorldModelImporter::readWorldModel(experimentFile, &worldModel_);
    if (!read.isSuccess()) {
      throw std::runtime_error("the world model: error " + std::to_string(read.getCode()) + ": " +
                               read.getMessage());
    }
  } else {
    ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
    const zel::Error loaded = bundle.load(ovix::ProtobufBundleFileSerializer(bundleFile));
    if (!loaded.isSuccess()) throw std::runtime_error(loaded.getMessage());
    bundle.fillMessage(ovix::ProtobufBundle::getWorldModelDataObjectName(), &worldModel_);
  }

  // The editing experiment: the lidar model first, so that world objects keep their ids.
  auto experiment = std::make_unique<ovix::pb_objects::Experiment>();
  // The experiment gets its own copy, so editing it does not change the message that the
  // configuration published.
  experiment->getDataModels().addDataModel(kLidarModelName,
                                           std::make_unique<pb::LidarModel>(*lidarModel_));
  for (const pb::WorldObject& object : worldModel_.worldobject()) {
    experiment->addWorldObject(object);
  }
  // The raw pointer is taken before the move. From then on the handle owns the experiment, and
  // experiment_ is valid only until that handle is released.
  experiment_ = experiment.get();
  experimentHandle_ = host::createExperimentHandle(std::move(experiment));
  describeSensors(exports);
  describeModules();

  // Validation is optional: a configuration that does not implement the interface leaves problems_
  // as it was. The list of checked items is required by the call but not kept.
  if (const auto* validator = dynamic_cast<const ovix::IExperimentValidator*>(config_.get())) {
    std::vector<std::pair<int, std::string>> checked;
    problems_ = validator->validateExperiment(*experiment_, checked);
  }
}

ExperimentSetup::~ExperimentSetup() {
  // Sensor handles go first, then the list they came from, then the experiment. config_ is freed
  // after this body, as a member.
  for (const LidarSensorInfo& sensor : sensors_) velorin_object_release(sensor.handle);
  if (lidarList_) velorin_object_release(lidarList_);
  if (experimentHandle_) velorin_object_release(experimentHandle_);
}

std::set<std::int32_t> ExperimentSetup::getSensorIds() const {
  std::set<std::int32_t> ids;
  for (const LidarSensorInfo& sensor : sensors_) ids.insert(sensor.uniqueId);
  return ids;
}

void ExperimentSetup::checkBundleName(const std::string& path) {
  // The comparison is case-sensitive, so "run.PB" is refused. A file named just ".pb" is refused
  // too, because std::filesystem sees no extension in it.
  if (std::filesystem::path(path).extension() != ".pb") {
    throw std::runtime_error("the bundle file '" + path +
                             "' must end in .pb: the plug-in reads the name with that extension");
  }
}

void ExperimentSetup::configure(const std::string& key, const std::string& value) {
  const zel::Error error = config_->setConfigValue(key, value);
  if (!error.isSuccess()) {
    throw std::runtime_error("setConfigValue(\"" + key + "\", \"" + value +
                             "\") failed with zel::Error " + std::to_string(error.getCode()) +
                             (error.hasMessage() ? ": " + error.getMessage() : ""));
  }
}

// Asks the plug-in for each sensor of the editing experiment, so the experiment handle must exist.
// The world object's id and name do not come from the exports but are looked up in lidarModel_ and
// worldModel_.
void ExperimentSetup::describeSensors(const PluginExports& exports) {
  require("velorin_experiment_get_lidar_list",
          exports.velorin_experiment_get_lidar_list(experimentHandle_, &lidarList_));
  std::int32_t count = 0;
  require("velorin_list_get_size", velorin_list_get_size(lidarList_, &count));
  for (std::int32_t i = 0; i < count; ++i) {
    LidarSensorInfo info{};
    require("velorin_list_get_item", velorin_list_get_item(lidarList_, i, &info.handle));
    // Stored as soon as the handle is obtained, then filled in place. The reference stays valid
    // because nothing more is added to the vector until the next iteration.
    sensors_.push_back(info);
    LidarSensorInfo& sensor = sensors_.back();
    char name[4096] = "";
    require("velorin_lidar_get_name",
            exports.velorin_lidar_get_name(sensor.handle, name, sizeof name));
    sensor.name = name;
    require("velorin_lidar_get_unique_id",
            exports.velorin_lidar_get_unique_id(sensor.handle, &sensor.uniqueId));
    require("velorin_lidar_get_range",
            exports.velorin_lidar_get_range(sensor.handle, &sensor.range));
    require(
        "velorin_lidar_get_horizontal_beam_count",
        exports.velorin_lidar_get_horizontal_beam_count(sensor.handle, &sensor.horizontalBeams));
    require("velorin_lidar_get_vertical_beam_count",
            exports.velorin_lidar_get_vertical_beam_count(sensor.handle, &sensor.verticalBeams));
    require("velorin_lidar_get_max_detectable_objects",
            exports.velorin_lidar_get_max_detectable_objects(sensor.handle,
                                                             &sensor.maxDetectableObjects));
    // Not wrapped in require, since a failure here must not stop the listing.
    const int sized = exports.velorin_lidar_get_output_size(sensor.handle, &sensor.records);
    if (sized != 0) {
      // Listed all the same, so that the experiment can still be seen; a run refuses it.
      sensor.records = 0;
      // Read directly after the failing call, while the message still belongs to it. If it is
      // empty, a text is made from the export name and code instead.
      sensor.recordsProblem = ovix::lastErrorMessage();
      if (sensor.recordsProblem.empty()) {
        sensor.recordsProblem =
            PluginExports::describeFailure("velorin_lidar_get_output_size", sized);
      }
    }
    // Two lookups join the data: the sensor's unique id leads to a world object id, and that id
    // leads to the name. Without a match the fields keep their initial values.
    for (const pb::LidarSensor& lidar : lidarModel_->sensor()) {
      if (lidar.scannersensor().sensorbase().uniqueid() == sensor.uniqueId) {
        sensor.worldObjectId = lidar.scannersensor().sensorbase().worldobjectid();
      }
    }
    for (const pb::WorldObject& object : worldModel_.worldobject()) {
      if (object.uniqueid() == sensor.worldObjectId) sensor.worldObject = object.name();
    }
  }
}

void ExperimentSetup::describeModules() {
  for (const auto& module : getConfigData().getModules()) {
    // The values after the three names only hold places until the assignment has been decoded
    // below.
    ModuleInfo info{module->getModuleName(),
                    module->getInstanceName(),
                    module->getHostName(),
                    0,
                    -1,
                    false,
                    false,
                    false,
                    {}};
    pb::SensorAssignment assignment;
    // The kind is tested first, so a payload of another encoding is never handed to the protobuf
    // parser.
    if (module->getEncodedData().getKind() != zel::EncodedData::kKindProtobuf ||
        !assignment.ParseFromString(module->getEncodedData().getPayload())) {
      throw std::runtime_error("the module " + info.instance + " carries no sensor assignment");
    }
    info.federateId = assignment.federateid();
    info.gpuId = assignment.gpuid();
    // Protobuf getters return a default for an unset field, so presence is kept separately.
    // Otherwise an explicit GPU 0 would look the same as no GPU given.
    info.gpuIdSet = assignment.has_gpuid();
    info.openCL = assignment.enableopencl();
    info.openCLSet = assignment.has_enableopencl();
    for (const auto& sensor : assignment.sensor()) {
      info.sensors.push_back({sensor.index(), sensor.name()});
    }
    modules_.push_back(std::move(info));
  }
}

}  // namespace lidarhost
