#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "velorin/ObjectTypes.h"
#include "worldmodel.pb.h"
#include "zel/PluginConfig.h"

namespace ovix::pb_objects {
class Experiment;
}

namespace lidarhost {

class PluginExports;

// A lidar sensor of the experiment as the host sees it through the plug-in's editing exports.
struct LidarSensorInfo {
  velorin_object_t* handle;  // owned by the setup
  std::int32_t uniqueId;
  std::string name;
  std::int32_t worldObjectId;
  std::string worldObject;  // its name; empty when the world model lacks the object
  double range;             // metres
  std::int32_t horizontalBeams;
  std::int32_t verticalBeams;
  std::int32_t maxDetectableObjects;
  std::int32_t records;  // detection records per step; 0 when unknown
  // Why the plug-in cannot give the record count (a lidar whose scan cell size cannot be
  // determined); empty when it can. Such a lidar is listed but cannot run.
  std::string recordsProblem;
};

// An execution module the plug-in built, with its decoded sensor assignment.
struct ModuleInfo {
  struct Sensor {
    std::int32_t index;  // in the lidar model's sensor list
    std::string name;
  };
  std::string module;
  std::string instance;
  std::string host;
  std::int32_t federateId;
  std::int32_t gpuId;  // -1: the default GPU
  bool gpuIdSet;       // whether the assignment gives the GPU, or gpuId is the default
  bool openCL;
  bool openCLSet;
  std::vector<Sensor> sensors;
};

// An experiment configured as the platform configures a run, and held for editing:
// 1. the plug-in's configuration object takes "ExperimentPath" (the experiment file's folder)
//    and "KOR" (the experiment file), or "Protobuf" (a bundle), then builds its modules;
// 2. the world model comes from the experiment file (or the bundle's "ovix/worldmodel");
// 3. an editing experiment holds that world model and the imported lidar model, and the
//    plug-in's editing exports list its lidars and describe each.
class ExperimentSetup {
 public:
  // `bundleFile` empty: import the experiment file through "KOR"; otherwise configure through
  // "Protobuf" from that bundle, whose name must end in ".pb". Throws std::runtime_error naming
  // what failed: the configuration key or export with its code and text, a missing world model.
  ExperimentSetup(const PluginExports& exports, const std::string& experimentFile,
                  const std::string& bundleFile = "");
  ~ExperimentSetup();
  ExperimentSetup(const ExperimentSetup&) = delete;
  ExperimentSetup& operator=(const ExperimentSetup&) = delete;

  const zel::PluginConfigData& getConfigData() const { return *config_->getPluginConfigData(); }
  const pb::LidarModel& getLidarModel() const { return *lidarModel_; }
  const pb::WorldModel& getWorldModel() const { return worldModel_; }
  // In the experiment's order.
  const std::vector<LidarSensorInfo>& getSensors() const { return sensors_; }
  std::set<std::int32_t> getSensorIds() const;
  const std::vector<ModuleInfo>& getModules() const { return modules_; }
  // The plug-in's findings about the experiment's lidars (for example a lidar on a world object
  // that cannot carry sensors); empty when all is well.
  const std::vector<std::string>& getProblems() const { return problems_; }

  // Throws std::runtime_error unless `path` names a bundle the "Protobuf" key reads as it is.
  static void checkBundleName(const std::string& path);

 private:
  struct ConfigDeleter {
    void (*freeConfig)(zel::PluginConfig*);
    void operator()(zel::PluginConfig* config) const { freeConfig(config); }
  };

  void configure(const std::string& key, const std::string& value);
  void describeSensors(const PluginExports& exports);
  void describeModules();

  std::unique_ptr<zel::PluginConfig, ConfigDeleter> config_;
  const pb::LidarModel* lidarModel_ = nullptr;  // the configuration's initial data object
  pb::WorldModel worldModel_;
  ovix::pb_objects::Experiment* experiment_ = nullptr;  // owned by its handle
  velorin_object_t* experimentHandle_ = nullptr;
  velorin_object_t* lidarList_ = nullptr;
  std::vector<LidarSensorInfo> sensors_;
  std::vector<ModuleInfo> modules_;
  std::vector<std::string> problems_;
};

}  // namespace lidarhost
