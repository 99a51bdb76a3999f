// createModules of the lidar configuration for 1,000 and for 10,000 lidars,
// each with an assignment file that lists every sensor over 100 federates on
// 10 hosts, in the same run; prints their ratio (linear work gives 10). Every
// 50th lidar repeats the name of the one before it, and the modules of each
// size are checked once against the rules worked out with findSensorIndex:
// the file's entries refer to the first sensor of a name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "lidar.pb.h"
#include "lidar/LidarPluginConfig.h"
#include "ovix/ProtobufBundle.h"
#include "support/ExecutionModules.h"
#include "support/TempDir.h"

namespace {

constexpr int kFederates = 100;
constexpr int kHosts = 10;

std::string sensorName(int index) {
  return "Lidar_" + std::to_string(index % 50 == 49 ? index - 1 : index);
}

std::string hostName(int federate) { return "node-" + std::to_string(federate % kHosts); }

// An experiment folder with the bundle of lidars and its assignment file, and
// a configuration that has loaded the bundle.
struct Experiment {
  explicit Experiment(int lidars) {
    pb::LidarModel model;
    for (int i = 0; i < lidars; ++i) {
      pb::SensorBase* base = model.add_sensor()->mutable_scannersensor()->mutable_sensorbase();
      base->set_uniqueid(1000 + i);
      base->set_name(sensorName(i));
    }
    ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
    bundle.setMessage("ovix/lidarmodel", model);
    bundle.save(ovix::ProtobufBundleFileSerializer(directory.file("bench.pb")));

    std::string text = "<?xml version=\"1.0\"?>\n<ExperimentConfig>\n <SensorAssignments>\n";
    for (int i = 0; i < lidars; ++i) {
      text += "  <SensorAssignment sensorId=\"" + sensorName(i) + "\" federateId=\"" +
              std::to_string(i % kFederates) + "\"/>\n";
    }
    text += " </SensorAssignments>\n <Federates>\n";
    for (int federate = 0; federate < kFederates; ++federate) {
      text += "  <Federate federateId=\"" + std::to_string(federate) + "\" hostId=\"" +
              hostName(federate) + "\" gpuId=\"" + std::to_string(federate % 4) +
              "\" enableOpenCL=\"" + (federate % 2 ? "true" : "false") + "\"/>\n";
    }
    text += " </Federates>\n</ExperimentConfig>\n";
    std::filesystem::create_directory(directory.file("LidarSensorConfig"));
    std::ofstream(directory.file("LidarSensorConfig/LidarSensorAssignments.xml")) << text;

    valid = config.setConfigValue("Protobuf", directory.file("bench.kor")).getCode() == 0 &&
            config.getSensorCount() == lidars;
  }

  // The modules the rules give, host by host, federates of a host in file order.
  std::vector<std::string> expectedModules() const {
    std::map<std::string, std::vector<std::string>> byHost;
    for (int federate = 0; federate < kFederates; ++federate) {
      std::string line = "LidarFederate LidarFederate_" + std::to_string(federate) + " @" +
                         hostName(federate) + " type 0 fed " + std::to_string(federate) + " gpu " +
                         std::to_string(federate % 4) + " ocl " + (federate % 2 ? "1" : "0") + " [";
      for (int i = federate; i < config.getSensorCount(); i += kFederates) {
        if (i != federate) line += " ";
        line += std::to_string(config.findSensorIndex(sensorName(i))) + ":" + sensorName(i);
      }
      byHost[hostName(federate)].push_back(line + "]");
    }
    std::vector<std::string> lines;
    for (const auto& host : byHost) {
      lines.insert(lines.end(), host.second.begin(), host.second.end());
    }
    return lines;
  }

  test_support::TempDir directory;
  LidarPluginConfig config;
  bool valid = false;
  std::vector<std::string> expected;  // made once: findSensorIndex walks all sensors per name
};

void BM_CreateModules(benchmark::State& state, int lidars) {
  static std::map<int, std::unique_ptr<Experiment>> experiments;
  auto& experiment = experiments[lidars];
  if (!experiment) experiment = std::make_unique<Experiment>(lidars);
  if (!experiment->valid) state.SkipWithError("the bundle did not load");

  std::unique_ptr<zel::PluginConfigData> data;
  for (auto _ : state) {
    // Fresh configuration data per run, as a new run of the host has; the
    // previous run's data goes here.
    data = std::make_unique<zel::PluginConfigData>();
    data->setExperimentPath(experiment->directory.path());
    experiment->config.setPluginConfigData(data.get());
    experiment->config.createModules();
    experiment->config.setPluginConfigData(nullptr);
  }
  if (experiment->expected.empty()) experiment->expected = experiment->expectedModules();
  if (!data || test_support::describeModules(*data) != experiment->expected) {
    state.SkipWithError("modules differ from the rules");
  }
}

void registerSizes() {
  for (int lidars : {1000, 10000}) {
    benchmark::RegisterBenchmark(("BM_CreateModules_" + std::to_string(lidars)).c_str(),
                                 BM_CreateModules, lidars)
        ->Unit(benchmark::kMillisecond)
        // More repetitions than elsewhere: the larger case leaves the caches,
        // so load on the machine moves it more.
        ->Repetitions(11);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerSizes();
  RatioReporter reporter("BM_CreateModules_10000", "BM_CreateModules_1000", 12);
  return runBenchmarks(argc, argv, &reporter);
}
