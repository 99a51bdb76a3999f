// createModules of the lidar configuration for 1,000 and for 10,000 lidars,
// each with an assignment file that lists every sensor over 100 federates on
// 10 hosts, in the same run; prints their ratio (linear work gives 10). Every
// 50th lidar repeats the name of the one before it, and the modules of each
// size are checked once against the rules worked out with findSensorIndex:
// the file's entries refer to the first sensor of a name.
//
// The two sizes run in turn inside each repetition (one run of 10,000, ten of
// 1,000, about as long), so that load from other work on the machine falls on
// both alike; the ratio is taken per repetition, and the median of those is
// reported. Only createModules is timed, on fresh configuration data per run.
#include <benchmark/benchmark.h>

#include <chrono>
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

  // One createModules on fresh configuration data, in seconds; the data is
  // kept until the next run.
  double timedRun() {
    data.reset();
    data = std::make_unique<zel::PluginConfigData>();
    data->setExperimentPath(directory.path());
    config.setPluginConfigData(data.get());
    const auto start = std::chrono::steady_clock::now();
    config.createModules();
    const auto end = std::chrono::steady_clock::now();
    config.setPluginConfigData(nullptr);
    return std::chrono::duration<double>(end - start).count();
  }

  // Whether the last run's modules are those of the rules.
  bool madeExpectedModules() {
    if (expected.empty()) expected = expectedModules();
    return data && test_support::describeModules(*data) == expected;
  }

  test_support::TempDir directory;
  LidarPluginConfig config;
  bool valid = false;
  std::unique_ptr<zel::PluginConfigData> data;
  std::vector<std::string> expected;  // made once: findSensorIndex walks all sensors per name
};

constexpr int kSmallRunsPerLarge = 10;

void BM_CreateModules(benchmark::State& state) {
  static Experiment small(1000);
  static Experiment large(10000);
  if (!small.valid || !large.valid) state.SkipWithError("the bundle did not load");

  double smallTime = 0;
  double largeTime = 0;
  for (auto _ : state) {
    double time = large.timedRun();
    largeTime += time;
    for (int i = 0; i < kSmallRunsPerLarge; ++i) {
      const double smallRun = small.timedRun();
      smallTime += smallRun;
      time += smallRun;
    }
    state.SetIterationTime(time);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ms_1000"] = smallTime / kSmallRunsPerLarge / runs * 1e3;
  state.counters["ms_10000"] = largeTime / runs * 1e3;
  state.counters["ratio"] = largeTime / (smallTime / kSmallRunsPerLarge);
  if (!small.madeExpectedModules() || !large.madeExpectedModules()) {
    state.SkipWithError("modules differ from the rules");
  }
}

BENCHMARK(BM_CreateModules)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    // Many short repetitions: the median leaves out those that load hit hardest.
    ->MinTime(0.2)
    ->Repetitions(21);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  reporter.addCounterRatio("BM_CreateModules", "ratio", 12);
  return runBenchmarks(argc, argv, &reporter);
}
