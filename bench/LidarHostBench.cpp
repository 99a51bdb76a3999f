// The stand-in host's step loop over a generated run of 100 lidars with 10,000 detection records
// each (write every sensor's result into the data provider, step every unit through the plug-in,
// no printing), next to the bare parse of the same result bytes, in the same run; prints their
// ratio. Each iteration is a whole run of 100 steps; every step hands the sensors the same 100
// results' bytes. The plug-in is loaded with dlopen, as lidar-host loads it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ExperimentSetup.h"
#include "HostRun.h"
#include "PluginExports.h"
#include "RatioReporter.h"
#include "ResultsFile.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"

namespace {

constexpr int kLidars = 100;
constexpr int kSteps = 100;
constexpr int kBeams = 5000;
constexpr int kObjectsPerBeam = 2;  // 10,000 records per lidar and step
constexpr int kFirstId = 1000;

// An experiment of kLidars line scanners of one beam cell and 10,000 records each, and a run
// of kSteps steps that all share the same results.
class GeneratedRun {
 public:
  GeneratedRun() : exports_(LIDAR_PLUGIN_PATH) {
    const std::string experiment = directory_.file("Generated.kor");
    std::ofstream kor(experiment);
    kor << "<Experiment><Actors><Actor UniqueId=\"1\" Name=\"Carrier\"><Sensors>\n";
    for (int i = 0; i < kLidars; ++i) {
      kor << "<Sensor type=\"LidarSensor\" UniqueId=\"" << kFirstId + i << "\" id=\"Lidar" << i
          << "\" BeamCountHor=\"1\" BeamCountVert=\"1\" ScanPattern=\"LineMode\" "
             "ScanManner=\"BeamWise\" SensorSweepDirectionOrientation=\"Horizontal\" "
             "MaxDetectableObjects=\""
          << kBeams * kObjectsPerBeam << "\"/>\n";
    }
    kor << "</Sensors></Actor></Actors></Experiment>\n";
    kor.close();

    std::vector<lidarhost::ResultsFile::Result> shared;
    for (int i = 0; i < kLidars; ++i) {
      const int id = kFirstId + i;
      const std::size_t bytes =
          results_.addBytes(test_support::makeResult(id, std::vector<int>(kBeams, kObjectsPerBeam))
                                .SerializeAsString());
      shared.push_back({id, bytes, ""});
    }
    for (int step = 0; step < kSteps; ++step) results_.addStep({step * 100, shared});

    setup_ = std::make_unique<lidarhost::ExperimentSetup>(exports_, experiment);
    run_ = std::make_unique<lidarhost::HostRun>(exports_, *setup_, results_, nullptr,
                                                lidarhost::TestDataFolder{});
    run_->start();
  }
  ~GeneratedRun() { run_->finish(); }

  lidarhost::HostRun& run() { return *run_; }
  const lidarhost::ResultsFile& results() const { return results_; }

 private:
  test_support::TempDir directory_;
  lidarhost::PluginExports exports_;
  lidarhost::ResultsFile results_;
  std::unique_ptr<lidarhost::ExperimentSetup> setup_;
  std::unique_ptr<lidarhost::HostRun> run_;
};

GeneratedRun& generatedRun() {
  static GeneratedRun run;
  return run;
}

void BM_HostStepLoop(benchmark::State& state) {
  lidarhost::HostRun& run = generatedRun().run();
  for (auto _ : state) {
    for (std::size_t step = 0; step < run.getStepCount(); ++step) run.step(step);
    benchmark::ClobberMemory();
  }
  const std::size_t last = run.getLidarCount() - 1;
  if (run.getRecords(last)[run.getRecordCount(last) - 1].Valid != 1) {
    state.SkipWithError("port not filled");
  }
}
BENCHMARK(BM_HostStepLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_BareParse(benchmark::State& state) {
  const lidarhost::ResultsFile& results = generatedRun().results();
  pb::ScannerSensorResult result;
  for (auto _ : state) {
    for (const lidarhost::ResultsFile::Step& step : results.getSteps()) {
      for (const lidarhost::ResultsFile::Result& entry : step.results) {
        benchmark::DoNotOptimize(result.ParseFromString(results.getBytes(entry.bytes)));
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_HostStepLoop", "BM_BareParse", 1.3);
  return runBenchmarks(argc, argv, &reporter);
}
