// Configures a run as a host's core framework does: the configuration object
// comes from libLidarPlugin.so, loaded with dlopen, and is driven through
// zel::PluginConfig alone.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "annotationmodel.pb.h"
#include "lidar.pb.h"
#include "objectmodel/ObjectInterfaces.h"
#include "ovix/IExperimentValidator.h"
#include "scannersensor.pb.h"
#include "support/ExecutionModules.h"
#include "support/MessageEquality.h"
#include "support/TestExperiment.h"
#include "velorin/LidarConfig.h"
#include "zel/HostName.h"
#include "zel/PluginConfig.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const std::string kDataDir = VELORIN_TEST_DATA_DIR;

struct ConfigExports {
  // decltype does not evaluate its operand, so the types come from the header while the addresses
  // come from dlsym alone.
  decltype(&::velorin_get_config) getConfig = nullptr;
  decltype(&::velorin_free_config) freeConfig = nullptr;

  // The library is loaded on the first call and the result kept. A throw leaves the static
  // uninitialised, so the next call tries again. There is no dlclose: the function pointers and
  // the code behind the configuration objects must last as long as the tests.
  static const ConfigExports& get() {
    static const ConfigExports exports = [] {
      // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
      // keeps the plug-in's symbols from serving libraries loaded later.
      void* library = dlopen(LIDAR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) throw std::runtime_error(dlerror());
      ConfigExports loaded;
      loaded.getConfig =
          reinterpret_cast<decltype(&::velorin_get_config)>(dlsym(library, "velorin_get_config"));
      loaded.freeConfig =
          reinterpret_cast<decltype(&::velorin_free_config)>(dlsym(library, "velorin_free_config"));
      if (!loaded.getConfig || !loaded.freeConfig) throw std::runtime_error("missing export");
      return loaded;
    }();
    return exports;
  }
};

// Hands the object back to the library that made it instead of deleting it here.
struct FreeConfig {
  void operator()(zel::PluginConfig* config) const { ConfigExports::get().freeConfig(config); }
};
using Config = std::unique_ptr<zel::PluginConfig, FreeConfig>;

Config makeConfig() {
  Config config(ConfigExports::get().getConfig());
  EXPECT_NE(config, nullptr);
  return config;
}

// A configuration that has imported the sample experiment beside its assignment file.
Config sampleConfig(zel::PluginConfigData* hostData = nullptr) {
  Config config = makeConfig();
  // The configuration gets a plain pointer, so the caller's data must outlive it.
  if (hostData) config->setPluginConfigData(hostData);
  EXPECT_EQ(config->setConfigValue("ExperimentPath", kDataDir).getCode(), 0);
  // Setting this value runs the import, so its result is the one whose message is worth printing.
  const zel::Error imported = config->setConfigValue("KOR", kDataDir + "/SampleExperiment.kor");
  EXPECT_EQ(imported.getCode(), 0) << imported.getMessage();
  return config;
}

std::string ownHost() {
  std::string name = zel::getHostName();
  // std::tolower is undefined for negative values, so a char goes through unsigned char first.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

TEST(LidarConfigExports, ConfiguresARunFromTheSampleExperimentAndItsAssignmentFile) {
  Config config = sampleConfig();
  // Only createModules runs under the capture, so the text compared below is its output alone. The
  // unknown sensor is reported there while the result code stays 0.
  testing::internal::CaptureStderr();
  const zel::Error created = config->createModules();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(created.getCode(), 0);
  EXPECT_EQ(errors,
            "[Lidar Sensor Assignment]: Skipped unknown Lidar Sensor 'FrontRadar'; You can check "
            "and update the Lidar Sensor assignment in the Velorin GUI (Experiment->General "
            "Settings->Sensors->Lidar Sensor Assignment).\n");
  const zel::PluginConfigData& data = *config->getPluginConfigData();

  // The three data objects: the model, then results and annotations per sensor.
  const auto& objects = data.getInitialDataObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].name, "ovix/lidarmodel");
  EXPECT_EQ(objects[0].flags, 12);
  EXPECT_FALSE(objects[0].isResult);
  // A cast to a reference throws std::bad_cast for a message of another type, which fails the test
  // at once.
  const auto& model = dynamic_cast<const pb::LidarModel&>(*objects[0].message);
  EXPECT_EQ(model.sensormodelbase().nearclippingdistance(), 0.2);
  EXPECT_EQ(model.sensormodelbase().farclippingdistance(), 250);
  // In model order, not id order (13 follows 21). A sensor's position here is also the number
  // before its name in the module lines below, as in 2:GantryLidar.
  const std::pair<int, const char*> sensors[] = {{11, "RoofLidar"},
                                                 {21, "TrailerLidar"},
                                                 {13, "GantryLidar"},
                                                 {14, "TripodLidar"},
                                                 {15, "PathLidar"}};
  pb::ScannerSensorResultModel results;
  pb::SensorsAnnotationsModel annotations;
  ASSERT_EQ(model.sensor_size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(model.sensor(i).scannersensor().sensorbase().name(), sensors[i].second);
    // Built in the loop that checks the model, so both expected messages follow its order;
    // annotations carry the id alone, results the name as well.
    pb::ScannerSensorResult* result = results.add_sensorresult();
    result->set_uniqueid(sensors[i].first);
    result->set_name(sensors[i].second);
    annotations.add_annotationsmodel()->set_uniqueid(sensors[i].first);
  }
  EXPECT_EQ(objects[1].name, "ovix/lidarresultmodel");
  EXPECT_EQ(objects[1].flags, 4);
  EXPECT_TRUE(objects[1].isResult);
  test_support::expectEqualMessages(*objects[1].message, results);
  EXPECT_EQ(objects[2].name, "ovix/lidarsensorannotationsmodel");
  EXPECT_EQ(objects[2].flags, 12);
  EXPECT_TRUE(objects[2].isResult);
  test_support::expectEqualMessages(*objects[2].message, annotations);

  // One module per host and federate, hosts in byte order.
  std::vector<std::string> modules = {
      "LidarFederate LidarFederate_1 @" + ownHost() +
          " type 0 fed 1 gpu 1 ocl 1 [0:RoofLidar 1:TrailerLidar 3:TripodLidar]",
      "LidarFederate LidarFederate_2 @render-node-2 type 0 fed 2 gpu -1 ocl 0 "
      "[2:GantryLidar 4:PathLidar]"};
  // The lines above put this machine first. A host named "worker" sorts after "render-node-2", so
  // the two trade places, while "build" stays first. The instance names move with their lines:
  // this machine keeps LidarFederate_1 either way.
  if (ownHost() > "render-node-2") std::swap(modules[0], modules[1]);
  EXPECT_EQ(test_support::describeModules(data), modules);
}

TEST(LidarConfigExports, ModuleNamesTakeTheSuffixTheHostAsksFor) {
  struct SuffixData : zel::PluginConfigData {
    bool useModuleNameSuffix() const override { return true; }
  } data;
  // data is declared before config and so destroyed after it, which the stored pointer needs.
  Config config = sampleConfig(&data);
  testing::internal::CaptureStderr();
  EXPECT_EQ(config->createModules().getCode(), 0);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(data.getModules().size(), 2u);
  for (const auto& module : data.getModules()) {
    EXPECT_EQ(module->getModuleName(), "LidarFederated");
    // The suffix "d" belongs to the module name only: "LidarFederated_1" would not match.
    EXPECT_THAT(module->getInstanceName(), testing::StartsWith("LidarFederate_"));
  }
}

TEST(LidarConfigExports, TheConfigurationValidatesAndVisitsAnExperimentsLidars) {
  Config config = makeConfig();
  // A cast sideways to another interface of the same object; config still owns it, so validator is
  // not freed.
  auto* validator = dynamic_cast<ovix::IExperimentValidator*>(config.get());
  ASSERT_NE(validator, nullptr);

  auto experiment = test_support::makeExperiment();
  const int32_t tree = test_support::addWorldObject(*experiment, "tree", false).getUniqueId();
  // Written straight into the model message, with no create call that could turn the tree down as
  // a carrier.
  pb::SensorBase* base = test_support::lidarModel(*experiment)
                             .add_sensor()
                             ->mutable_scannersensor()
                             ->mutable_sensorbase();
  base->set_uniqueid(7);
  base->set_name("OnTree");
  base->set_worldobjectid(tree);

  std::vector<std::pair<int, std::string>> sensors;
  // The lidar is listed in sensors even though validation objects to it.
  EXPECT_THAT(validator->validateExperiment(*experiment, sensors),
              ElementsAre(HasSubstr("cannot carry sensors")));
  EXPECT_THAT(sensors, ElementsAre(std::pair<int, std::string>(7, "OnTree")));
  std::vector<std::string> names;
  validator->forEachSensor(*experiment, [&](ovix::pb_objects::IObject* object) {
    names.push_back(dynamic_cast<ovix::pb_objects::IUniqueName&>(*object).getUniqueName());
  });
  EXPECT_THAT(names, ElementsAre("OnTree"));
}

// Config would not reach this case, as unique_ptr skips its deleter for a null pointer.
TEST(LidarConfigExports, FreeingNullDoesNothing) { ConfigExports::get().freeConfig(nullptr); }

}  // namespace
