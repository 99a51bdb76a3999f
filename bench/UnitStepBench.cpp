// One whole step of a lidar unit as a host runs it (output through the host runtime's callback,
// the replay decorator and the IO's update, reading and writing 20,000 records) next to the
// bare update of the same unit's IO, in the same run; prints their ratio. The plug-in is
// loaded with dlopen, as a host loads it.
//
// A second case steps 1,000 lidar units of 10 records each next to 10 such units: the publish
// of every sensor's result and every unit's read of its own must cost per unit what they cost
// with ten units.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "RatioReporter.h"
#include "SteppedRun.h"
#include "host/HostSimulation.h"
#include "host/ObjectFunctions.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "ovix/OvixIO.h"
#include "support/PluginLibrary.h"
#include "support/ScannerResults.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorMessage.h"
#include "velorin/SimulationUnit.h"

namespace {

constexpr int kBeams = 10000;
constexpr int kObjectsPerBeam = 2;
constexpr int kRecords = kBeams * kObjectsPerBeam;

// One started lidar unit of 20,000 records whose sensor has a full result in the run.
class StartedUnit {
 public:
  StartedUnit() {
    auto owned = test_support::makeExperiment();
    auto* experiment = owned.get();
    const int32_t carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    experimentHandle_ = host::createExperimentHandle(std::move(owned));
    velorin_experiment_get_worldobject(experimentHandle_, carId, &car_);
    const auto createLidar =
        test_support::pluginFunction<decltype(velorin_worldobject_create_lidar)>(
            "velorin_worldobject_create_lidar");
    const auto createUnit = test_support::pluginFunction<decltype(velorin_lidarsensor_create_unit)>(
        "velorin_lidarsensor_create_unit");
    if (createLidar(car_, &lidar_) != 0) throw std::runtime_error("no lidar");
    pb::ScannerSensor& settings =
        *test_support::lidarModel(*experiment).mutable_sensor(0)->mutable_scannersensor();
    settings.set_maxdetectableobjects(kRecords);
    const int32_t id = settings.sensorbase().uniqueid();

    results_ = std::make_unique<test_support::ResultHost>(std::vector<int>{id});
    results_->publish(id, test_support::makeResult(id, std::vector<int>(kBeams, kObjectsPerBeam)));
    run_ = std::make_unique<host::RunContext>(results_->provider());
    ovix::SimulationUnit* created = nullptr;
    if (createUnit(lidar_, &created) != 0) throw std::runtime_error("no unit");
    unit_.reset(ovix::unitInterface(created));
    run_->addUnit(*unit_);
    unit_->attach(&simulation_, 0);
    unit_->start();
  }

  ~StartedUnit() {
    unit_->terminate();
    unit_.reset();
    velorin_object_release(lidar_);
    velorin_object_release(car_);
    velorin_object_release(experimentHandle_);
  }

  ovix::ISimulationUnit& unit() { return *unit_; }
  ovixio::OvixIO& io() {
    return static_cast<RuntimeInstance*>(unit_->getRuntimeInstance())->io->getDecoratedObject();
  }
  const VELORIN_SCANNERSENSOR_MESSAGE& lastRecord() {
    return static_cast<const VELORIN_SCANNERSENSOR_MESSAGE*>(
        unit_->getPortMemoryList().front())[kRecords - 1];
  }

 private:
  velorin_object_t* experimentHandle_ = nullptr;
  velorin_object_t* car_ = nullptr;
  velorin_object_t* lidar_ = nullptr;
  std::unique_ptr<test_support::ResultHost> results_;
  std::unique_ptr<host::RunContext> run_;
  host::HostSimulation simulation_;
  host::UnitPtr unit_;
};

StartedUnit& startedUnit() {
  static StartedUnit unit;
  return unit;
}

void BM_UnitStep(benchmark::State& state) {
  StartedUnit& started = startedUnit();
  std::int64_t time = 0;
  for (auto _ : state) {
    started.unit().output(++time);
    benchmark::ClobberMemory();
  }
  if (started.lastRecord().Valid != 1) state.SkipWithError("port not filled");
}
// Many short repetitions, interleaved, and the median of them in the ratio: the two differ by a
// few calls on a step of milliseconds, and the machine is shared.
BENCHMARK(BM_UnitStep)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(25);

void BM_BareUpdate(benchmark::State& state) {
  StartedUnit& started = startedUnit();
  ovixio::OvixIO& io = started.io();
  const std::vector<void*>& ports = started.unit().getPortMemoryList();
  for (auto _ : state) {
    io.update(ports);
    benchmark::ClobberMemory();
  }
  if (started.lastRecord().Valid != 1) state.SkipWithError("port not filled");
}
BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(25);

void BM_LidarStepPerUnit(benchmark::State& state) {
  static bench_support::SteppedRun small(10, false);
  static bench_support::SteppedRun large(1000, false);
  bench_support::measurePerUnit(state, small, large, "10", "1000");
}
BENCHMARK(BM_LidarStepPerUnit)->Apply(bench_support::perUnitRuns);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_UnitStep", "BM_BareUpdate", 1.05);
  reporter.addCounterRatio("BM_LidarStepPerUnit", "ratio", 1.5);
  return runBenchmarks(argc, argv, &reporter);
}
