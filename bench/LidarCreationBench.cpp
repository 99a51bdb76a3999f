// Creating lidars through the editing export, as a host creates them on a fleet: 1,200 lidars
// on 100 cars, one after the other. Each run creates lidars 1-200 and 1,001-1,200 timed and
// lidars 201-1,000 untimed, in a fresh experiment; work that stays the same per lidar gives a
// ratio of 1, work that grows with the lidars already present gives about 11. The ratio is
// taken per repetition, and the median of those is reported and checked. The plug-in is loaded
// with dlopen, as a host loads it; setting up the experiment and releasing the handles are not
// timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RatioReporter.h"
#include "host/ObjectFunctions.h"
#include "support/PluginLibrary.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"

namespace {

constexpr int kCars = 100;
constexpr int kWindow = 200;
constexpr int kLateStart = 1000;  // lidars created before the second timed window
constexpr int kLidars = kLateStart + kWindow;
constexpr double kTarget = 2.0;

// A fresh experiment with kCars cars, each reachable through a handle.
class Fleet {
 public:
  Fleet() {
    auto owned = test_support::makeExperiment();
    experiment_ = owned.get();
    std::vector<int32_t> ids;
    for (int i = 0; i < kCars; ++i) {
      ids.push_back(
          test_support::addWorldObject(*owned, "car " + std::to_string(i), true).getUniqueId());
    }
    experimentHandle_ = host::createExperimentHandle(std::move(owned));
    for (int32_t id : ids) {
      velorin_object_t* car = nullptr;
      if (velorin_experiment_get_worldobject(experimentHandle_, id, &car) != 0) {
        throw std::runtime_error("no car handle");
      }
      cars_.push_back(car);
    }
    lidars_.reserve(kLidars);
  }
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;

  ~Fleet() {
    for (velorin_object_t* lidar : lidars_) velorin_object_release(lidar);
    for (velorin_object_t* car : cars_) velorin_object_release(car);
    velorin_object_release(experimentHandle_);
  }

  // Creates the next `count` lidars, car after car; false when one fails.
  bool create(int count) {
    for (int i = 0; i < count; ++i) {
      velorin_object_t* lidar = nullptr;
      const auto index = lidars_.size() % cars_.size();
      if (createLidar_(cars_[index], &lidar) != 0) return false;
      lidars_.push_back(lidar);
    }
    return true;
  }

  // Whether every lidar is in the model with an id and a name of its own.
  bool allDistinct() const {
    const auto& model = dynamic_cast<const pb::LidarModel&>(
        std::as_const(*experiment_).getDataModels().getDataModel("ovix/lidarmodel"));
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const pb::LidarSensor& lidar : model.sensor()) {
      ids.insert(lidar.scannersensor().sensorbase().uniqueid());
      names.insert(lidar.scannersensor().sensorbase().name());
    }
    const auto count = static_cast<std::size_t>(model.sensor_size());
    return count == lidars_.size() && ids.size() == count && names.size() == count;
  }

 private:
  decltype(&velorin_worldobject_create_lidar) createLidar_ =
      test_support::pluginFunction<decltype(velorin_worldobject_create_lidar)>(
          "velorin_worldobject_create_lidar");
  ovix::pb_objects::Experiment* experiment_ = nullptr;  // owned by its handle
  velorin_object_t* experimentHandle_ = nullptr;
  std::vector<velorin_object_t*> cars_;
  std::vector<velorin_object_t*> lidars_;
};

void BM_CreateLidars(benchmark::State& state) {
  bool failed = false;
  bool distinct = true;
  PairedTimes times;
  for (auto _ : state) {
    auto fleet = std::make_unique<Fleet>();
    const auto create = [&](int count) { failed = !fleet->create(count) || failed; };
    const double early = secondsOf([&] { create(kWindow); });
    create(kLateStart - kWindow);
    times.add(state, secondsOf([&] { create(kWindow); }), early);
    distinct = fleet->allDistinct() && distinct;
  }
  times.report(state, "ms_1001_1200", "ms_1_200");
  if (failed) state.SkipWithError("a lidar could not be created");
  if (!distinct) state.SkipWithError("ids or names of the lidars are not distinct");
}

BENCHMARK(BM_CreateLidars)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.05)
    ->Repetitions(11);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  reporter.addCounterRatio("BM_CreateLidars", "ratio", kTarget);
  return runBenchmarks(argc, argv, &reporter);
}
