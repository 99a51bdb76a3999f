#pragma once

// A run of many lidar units, and with test automation one test-automation unit per lidar,
// stepped as a host steps them: each step publishes every sensor's result into
// "ovix/lidarresultmodel", runs every test-automation unit (it reads its sensor from
// "ovix/lidarmodel", applies a record that sets every field and writes the sensor back), then
// every lidar unit (it reads its result and fills its port). The plug-in is loaded with dlopen,
// the units run through the host runtime's callbacks.
//
// measurePerUnit times steps of a small and a large run in turn, the same number of unit steps
// of each, and reports the cost of one unit's step in each and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostSimulation.h"
#include "host/InstanceUnit.h"
#include "host/ObjectFunctions.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "lidar.pb.h"
#include "support/PluginLibrary.h"
#include "support/ScannerResults.h"
#include "support/TestAutomationRecord.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/ScannerSensorMessage.h"
#include "velorin/ScannerSensorTA.h"
#include "velorin/SimulationUnit.h"

namespace bench_support {

class SteppedRun {
 public:
  // Beams of each result and detections on each: 10 records per lidar and step.
  static constexpr int kBeams = 5;
  static constexpr int kObjectsPerBeam = 2;
  static constexpr int kRecords = kBeams * kObjectsPerBeam;

  SteppedRun(int lidars, bool withTestAutomation) {
    makeExperiment(lidars);
    std::vector<int> ids;
    for (const pb::LidarSensor& sensor : test_support::lidarModel(*experiment_).sensor()) {
      ids.push_back(sensor.scannersensor().sensorbase().uniqueid());
    }
    data_ = std::make_unique<test_support::ResultHost>(ids);
    ovixio::DataProvider& provider = data_->provider();
    provider.addDataObject("ovix/lidarmodel", std::make_unique<pb::LidarModel>(
                                                  test_support::lidarModel(*experiment_)));
    run_ = std::make_unique<host::RunContext>(provider);

    for (int id : ids) {
      Result result{
          provider.openInterface("ovix/lidarresultmodel",
                                 "sensorResult:uniqueID=" + std::to_string(id), false, true),
          test_support::makeResult(id, std::vector<int>(kBeams, kObjectsPerBeam)), nullptr};
      result.encoding = std::make_shared<const std::string>(result.message.SerializeAsString());
      // Once before the steps, so that the model holds the same content as the message: each
      // publish then swaps equal contents, as the host's swaps a step's results in.
      provider.publish(result.writer, result.message, result.encoding);
      result.message.ParseFromString(*result.encoding);
      results_.push_back(std::move(result));
    }

    const auto createUnit = test_support::pluginFunction<decltype(velorin_lidarsensor_create_unit)>(
        "velorin_lidarsensor_create_unit");
    for (velorin_object_t* lidar : lidarHandles_) {
      ovix::SimulationUnit* created = nullptr;
      if (createUnit(lidar, &created) != 0) throw std::runtime_error("no lidar unit");
      host::UnitPtr unit(ovix::unitInterface(created));
      run_->addUnit(*unit);
      unit->attach(&simulation_, static_cast<std::int32_t>(units_.size()));
      units_.push_back(std::move(unit));
    }

    if (withTestAutomation) {
      const ModuleConfiguration configuration =
          test_support::pluginFunction<decltype(velorin_lidar_ta_get_configuration)>(
              "velorin_lidar_ta_get_configuration")();
      records_.assign(ids.size(), test_support::makeFullTARecord());
      for (std::size_t i = 0; i < ids.size(); ++i) {
        ovixio::OvixIOParameters parameters;
        parameters.addValue(ids[i]);
        automations_.push_back(std::make_unique<host::InstanceUnit>(
            configuration, "Lidar_" + std::to_string(ids[i]) + "_TA", parameters,
            std::vector<void*>{&records_[i]}));
        run_->addInstance(automations_.back()->getRuntimeInstance());
      }
    }
    for (auto& automation : automations_) automation->start();
    for (auto& unit : units_) unit->start();
  }

  ~SteppedRun() {
    for (auto& unit : units_) unit->terminate();
    for (auto& automation : automations_) automation->terminate();
    units_.clear();
    automations_.clear();
    for (velorin_object_t* lidar : lidarHandles_) velorin_object_release(lidar);
    velorin_object_release(experimentHandle_);
  }

  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  std::size_t unitCount() const { return units_.size() + automations_.size(); }

  void step() {
    simulation_.setTime(++time_);
    ovixio::DataProvider& provider = data_->provider();
    for (Result& result : results_)
      provider.publish(result.writer, result.message, result.encoding);
    for (auto& automation : automations_) automation->output();
    for (auto& unit : units_) unit->output(time_);
  }

  // Whether the last step reached every unit: each port holds its sensor's detections, and with
  // test automation each sensor in the run's lidar model has the record's range.
  bool reachedEveryUnit() const {
    for (std::size_t i = 0; i < units_.size(); ++i) {
      const auto* records =
          static_cast<const VELORIN_SCANNERSENSOR_MESSAGE*>(units_[i]->getPortMemoryList().front());
      const pb::ScannerSensorResult& result = results_[i].message;
      if (records[kRecords - 1].Valid != 1 ||
          records[kRecords - 1].TargetID !=
              static_cast<std::uint32_t>(
                  result.beamresult(kBeams - 1).objectresult(kObjectsPerBeam - 1).numericalid())) {
        return false;
      }
    }
    if (automations_.empty()) return true;
    const auto& model =
        dynamic_cast<const pb::LidarModel&>(data_->provider().getDataObject("ovix/lidarmodel"));
    for (const pb::LidarSensor& sensor : model.sensor()) {
      if (sensor.scannersensor().defaultbeaminfo().range() != records_.front().Range) return false;
    }
    return true;
  }

 private:
  struct Result {
    ovixio::DataInterface writer;
    pb::ScannerSensorResult message;
    std::shared_ptr<const std::string> encoding;
  };

  // One lidar made through the editing export, copied into `lidars` with their own ids and
  // names (the setup is not what is measured), and a handle on each.
  void makeExperiment(int lidars) {
    auto owned = test_support::makeExperiment();
    experiment_ = owned.get();
    const std::int32_t carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    experimentHandle_ = host::createExperimentHandle(std::move(owned));
    velorin_object_t* car = nullptr;
    velorin_object_t* first = nullptr;
    if (velorin_experiment_get_worldobject(experimentHandle_, carId, &car) != 0 ||
        test_support::pluginFunction<decltype(velorin_worldobject_create_lidar)>(
            "velorin_worldobject_create_lidar")(car, &first) != 0) {
      throw std::runtime_error("no lidar");
    }
    velorin_object_release(first);
    velorin_object_release(car);

    pb::LidarModel& model = test_support::lidarModel(*experiment_);
    pb::LidarSensor lidar = model.sensor(0);
    lidar.mutable_scannersensor()->set_maxdetectableobjects(kRecords);
    model.clear_sensor();
    for (int i = 0; i < lidars; ++i) {
      pb::LidarSensor* added = model.add_sensor();
      *added = lidar;
      pb::SensorBase* base = added->mutable_scannersensor()->mutable_sensorbase();
      base->set_uniqueid(1000000 + i);
      base->set_name("Lidar_" + std::to_string(i));
    }

    velorin_object_t* list = nullptr;
    std::int32_t count = 0;
    if (test_support::pluginFunction<decltype(velorin_experiment_get_lidar_list)>(
            "velorin_experiment_get_lidar_list")(experimentHandle_, &list) != 0 ||
        velorin_list_get_size(list, &count) != 0 || count != lidars) {
      throw std::runtime_error("no lidar list");
    }
    for (std::int32_t i = 0; i < count; ++i) {
      velorin_object_t* item = nullptr;
      if (velorin_list_get_item(list, i, &item) != 0) throw std::runtime_error("no list item");
      lidarHandles_.push_back(item);
    }
    velorin_object_release(list);
  }

  ovix::pb_objects::Experiment* experiment_ = nullptr;
  velorin_object_t* experimentHandle_ = nullptr;
  std::vector<velorin_object_t*> lidarHandles_;
  std::unique_ptr<test_support::ResultHost> data_;
  std::unique_ptr<host::RunContext> run_;
  host::HostSimulation simulation_;
  std::vector<Result> results_;
  std::vector<host::UnitPtr> units_;
  std::vector<VELORIN_SCANNERSENSOR_TA> records_;
  std::vector<std::unique_ptr<host::InstanceUnit>> automations_;
  std::int64_t time_ = 0;
};

// Each iteration runs one step of `large` and as many steps of `small` as give the same number
// of unit steps, each timed alone; the iteration's time is their sum. Counters: microseconds per
// unit step in either run, and their ratio (large over small).
inline void measurePerUnit(benchmark::State& state, SteppedRun& small, SteppedRun& large,
                           const std::string& smallName, const std::string& largeName) {
  using Clock = std::chrono::steady_clock;
  const std::size_t smallSteps = large.unitCount() / small.unitCount();
  double smallTime = 0;
  double largeTime = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    large.step();
    const Clock::time_point between = Clock::now();
    for (std::size_t i = 0; i < smallSteps; ++i) small.step();
    const Clock::time_point end = Clock::now();
    largeTime += std::chrono::duration<double>(between - start).count();
    smallTime += std::chrono::duration<double>(end - between).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  const double smallPerUnit = smallTime / (iterations * smallSteps * small.unitCount());
  const double largePerUnit = largeTime / (iterations * large.unitCount());
  state.counters["us_" + smallName] = smallPerUnit * 1e6;
  state.counters["us_" + largeName] = largePerUnit * 1e6;
  state.counters["ratio"] = largePerUnit / smallPerUnit;
  if (!small.reachedEveryUnit() || !large.reachedEveryUnit()) {
    state.SkipWithError("a step did not reach every unit");
  }
}

// How a measurePerUnit benchmark runs: many short repetitions, so that the median leaves out
// those that load from other work on the machine hit hardest.
inline void perUnitRuns(benchmark::internal::Benchmark* runs) {
  runs->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.1)->Repetitions(21);
}

}  // namespace bench_support
