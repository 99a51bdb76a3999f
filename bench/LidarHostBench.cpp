// The stand-in host's step loop over a generated run of 100 lidars with 10,000 detection records
// each (publish every sensor's result into the data provider, step every unit through the
// plug-in, no printing), next to the bare parse of the same result bytes, in the same run; prints
// their ratio. Each iteration is a whole run of 100 steps; every step hands the sensors the same
// 100 results. The plug-in is loaded with dlopen, as lidar-host loads it.
//
// A step publishes its parsed results into the data provider, which leaves in the results file
// what they replaced; so before each step, with the timer paused, the step's results are
// restored from master copies. The one parse a step needs is each unit's IO parsing its result's
// bytes into the IO's own message; the baseline parses the same bytes into one message per
// sensor (100 messages, as the units each keep their own), the same bare parse without the
// cache advantage that one warm message would have.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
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
// of kSteps steps that all hand the sensors the same results: the masters' encodings, shared,
// and their parsed results, restored before each step.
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

    for (int i = 0; i < kLidars; ++i) {
      const int id = kFirstId + i;
      masters_.push_back(lidarhost::ResultsFile::makeResult(
          test_support::makeResult(id, std::vector<int>(kBeams, kObjectsPerBeam))));
    }
    for (int step = 0; step < kSteps; ++step) {
      lidarhost::ResultsFile::Step added{step * 100, {}};
      for (const lidarhost::ResultsFile::Result& master : masters_) {
        added.results.push_back({master.uniqueId, {}, master.encoding, ""});
      }
      results_.addStep(std::move(added));
    }

    setup_ = std::make_unique<lidarhost::ExperimentSetup>(exports_, experiment);
    run_ = std::make_unique<lidarhost::HostRun>(exports_, *setup_, results_, nullptr,
                                                lidarhost::TestDataFolder{});
    run_->start();
  }
  ~GeneratedRun() { run_->finish(); }

  lidarhost::HostRun& run() { return *run_; }
  const std::vector<lidarhost::ResultsFile::Result>& masters() const { return masters_; }

  // Gives step `index` its results again, in the messages the step before left behind (holding
  // what that step's publish replaced), so that their memory is reused instead of piling up.
  void restore(std::size_t index) {
    lidarhost::ResultsFile::Step& step = results_.mutableStep(index);
    lidarhost::ResultsFile::Step& before = results_.mutableStep((index + kSteps - 1) % kSteps);
    for (std::size_t i = 0; i < masters_.size(); ++i) {
      step.results[i].message.Swap(&before.results[i].message);
      step.results[i].message.CopyFrom(masters_[i].message);
    }
  }

 private:
  test_support::TempDir directory_;
  lidarhost::PluginExports exports_;
  std::vector<lidarhost::ResultsFile::Result> masters_;
  lidarhost::ResultsFile results_;
  std::unique_ptr<lidarhost::ExperimentSetup> setup_;
  std::unique_ptr<lidarhost::HostRun> run_;
};

GeneratedRun& generatedRun() {
  static GeneratedRun run;
  return run;
}

void BM_HostStepLoop(benchmark::State& state) {
  GeneratedRun& generated = generatedRun();
  lidarhost::HostRun& run = generated.run();
  for (auto _ : state) {
    for (std::size_t step = 0; step < run.getStepCount(); ++step) {
      state.PauseTiming();
      generated.restore(step);
      state.ResumeTiming();
      run.step(step);
    }
    benchmark::ClobberMemory();
  }
  const std::size_t last = run.getLidarCount() - 1;
  if (run.getRecords(last)[run.getRecordCount(last) - 1].Valid != 1) {
    state.SkipWithError("port not filled");
  }
}
BENCHMARK(BM_HostStepLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_BareParse(benchmark::State& state) {
  const std::vector<lidarhost::ResultsFile::Result>& masters = generatedRun().masters();
  std::vector<pb::ScannerSensorResult> parsed(masters.size());
  for (auto _ : state) {
    for (int step = 0; step < kSteps; ++step) {
      for (std::size_t i = 0; i < masters.size(); ++i) {
        benchmark::DoNotOptimize(parsed[i].ParseFromString(*masters[i].encoding));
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
