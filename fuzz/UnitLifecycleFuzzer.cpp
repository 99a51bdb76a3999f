// libLidarPlugin.so loaded as a host loads it, its run-time units driven
// through the host runtime in the order the input gives: lidar units and
// test-automation units are created, attached, added to runs with or without
// test data, started, stepped and terminated, their ports freed and read,
// and runs are begun and ended while their units live on, in any order.
// What must hold whatever the order:
// - nothing touches freed memory (the sanitizers watch), and every failure is
//   a standard exception;
// - a unit that is part of no run does not step: it has no data provider;
// - however often a unit starts, its IO holds at most one data interface;
// - a step that succeeds leaves its time as the unit's last output time.
//
// Input: operations of one byte each (modulo 14), each followed by a unit slot
// and the bytes the operation takes (a run slot, a lidar, a test-data mode and
// file, a number of objects), every choice modulo the number it chooses from.
// Beginning a run in a slot replaces the slot's run and its data provider;
// ending a run keeps its provider, as a host that reads the data afterwards.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/HostSimulation.h"
#include "host/InstanceUnit.h"
#include "host/ObjectFunctions.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "lidar.pb.h"
#include "ovix/DataProvider.h"
#include "ovix/ErrorCodes.h"
#include "ovix/ErrorStorage.h"
#include "ovix/IOvixIO.h"
#include "ovix/OvixIO.h"
#include "scannersensor.pb.h"
#include "support/PluginLibrary.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorTA.h"
#include "velorin/SimulationUnit.h"

namespace {

constexpr std::size_t kUnitSlots = 4;
constexpr std::size_t kRunSlots = 3;
constexpr std::size_t kLidars = 2;
constexpr std::size_t kMaxOperations = 256;

struct Plugin {
  VELORIN_PLUGIN_FUNCTION(velorin_worldobject_create_lidar)
  VELORIN_PLUGIN_FUNCTION(velorin_lidarsensor_create_unit)
  VELORIN_PLUGIN_FUNCTION(velorin_lidar_get_configuration)
  VELORIN_PLUGIN_FUNCTION(velorin_lidar_ta_get_configuration)

  static const Plugin& get() {
    static const Plugin plugin;
    return plugin;
  }
};

// Test-data files of the process: one that holds a recorded step, one with no
// step, and one in a folder that does not exist. Written anew for every input,
// since recording units overwrite them.
class TestDataFiles {
 public:
  void reset() const {
    write(0, "velorin-test-data 1\nstep 0\nOut[0].Range 10.5\nLocationXDefined 0\n");
    write(1, "velorin-test-data 1\n");
  }
  std::string path(std::size_t index) const {
    if (index == 2) return folder_.file("missing/data.txt");
    return folder_.file("data-" + std::to_string(index) + ".txt");
  }

 private:
  void write(std::size_t index, const char* text) const {
    std::ofstream out(path(index), std::ios::binary | std::ios::trunc);
    out << text;
    FUZZ_CHECK(out.good(), "cannot write " + path(index));
  }

  test_support::TempDir folder_;
};

// One run: its data provider holds the lidar model and a result entry per lidar.
struct Run {
  Run(const pb::LidarModel& model, const std::vector<int32_t>& lidarIds) {
    auto results = std::make_unique<pb::ScannerSensorResultModel>();
    for (int32_t id : lidarIds) results->add_sensorresult()->set_uniqueid(id);
    provider.addDataObject("ovix/lidarresultmodel", std::move(results));
    provider.addDataObject("ovix/lidarmodel", std::make_unique<pb::LidarModel>(model));
    context = std::make_unique<host::RunContext>(provider);
  }

  ovixio::DataProvider provider;
  std::unique_ptr<host::RunContext> context;  // null once the run ended
};

// A lidar unit the plug-in builds, or a test-automation unit the host runs.
struct Unit {
  host::UnitPtr lidar;
  std::unique_ptr<VELORIN_SCANNERSENSOR_TA> record;
  std::unique_ptr<host::InstanceUnit> automation;

  void* instance() const {
    return lidar ? lidar->getRuntimeInstance() : automation->getRuntimeInstance();
  }
};

class Session {
 public:
  Session(const Plugin& plugin, const TestDataFiles& files) : plugin_(plugin), files_(files) {
    files_.reset();
    auto owned = test_support::makeExperiment();
    experiment_ = owned.get();
    const int32_t carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    experimentHandle_ = host::createExperimentHandle(std::move(owned));
    FUZZ_CHECK(
        velorin_experiment_get_worldobject(experimentHandle_, carId, &car_) == ovix::kSuccess,
        ovix::lastErrorMessage());
    for (std::size_t i = 0; i < kLidars; ++i) {
      velorin_object_t* lidar = nullptr;
      FUZZ_CHECK(plugin_.velorin_worldobject_create_lidar(car_, &lidar) == ovix::kSuccess,
                 ovix::lastErrorMessage());
      lidars_.push_back(lidar);
      lidarIds_.push_back(test_support::lidarModel(*experiment_)
                              .sensor(static_cast<int>(i))
                              .scannersensor()
                              .sensorbase()
                              .uniqueid());
    }
    units_.resize(kUnitSlots);
    runs_.resize(kRunSlots);
  }

  // The units first, as a host disposes of them; the runs that are left then
  // end, then the experiment goes.
  ~Session() {
    units_.clear();
    runs_.clear();
    for (velorin_object_t* lidar : lidars_) velorin_object_release(lidar);
    velorin_object_release(car_);
    velorin_object_release(experimentHandle_);
    ovix::ErrorStorage::takeWarnings();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void operate(fuzzsupport::ByteReader& input);

 private:
  std::optional<Unit>& unitSlot(fuzzsupport::ByteReader& input) {
    return units_[input.byte() % kUnitSlots];
  }
  std::unique_ptr<Run>& runSlot(fuzzsupport::ByteReader& input) {
    return runs_[input.byte() % kRunSlots];
  }

  // Calls `work`; a standard exception is an expected refusal.
  static bool attempt(const std::function<void()>& work) {
    try {
      work();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  void createLidarUnit(std::optional<Unit>& slot, std::size_t lidar) {
    ovix::SimulationUnit* created = nullptr;
    if (plugin_.velorin_lidarsensor_create_unit(lidars_[lidar], &created) != ovix::kSuccess) {
      return;
    }
    slot.reset();
    slot.emplace();
    slot->lidar.reset(ovix::unitInterface(created));
  }

  void createAutomationUnit(std::optional<Unit>& slot, std::size_t lidar) {
    auto record = std::make_unique<VELORIN_SCANNERSENSOR_TA>();
    record->LocationXDefined = 1;
    record->LocationX = 0.5;
    ovixio::OvixIOParameters parameters;
    parameters.addValue(lidarIds_[lidar]);
    std::unique_ptr<host::InstanceUnit> unit;
    if (!attempt([&] {
          unit = std::make_unique<host::InstanceUnit>(plugin_.velorin_lidar_ta_get_configuration(),
                                                      "Lidar_TA", parameters,
                                                      std::vector<void*>{record.get()});
        })) {
      return;
    }
    slot.reset();
    slot.emplace();
    slot->record = std::move(record);
    slot->automation = std::move(unit);
  }

  void step(Unit& unit) {
    const bool inRun = host::RunContext::find(unit.instance()) != nullptr;
    const int64_t time = ++time_;
    const bool stepped = attempt([&] {
      if (unit.lidar) {
        unit.lidar->output(time);
      } else {
        unit.automation->output();
      }
    });
    FUZZ_CHECK(inRun || !stepped, "a unit that is part of no run stepped");
    if (stepped && unit.lidar) {
      FUZZ_CHECK(unit.lidar->getLastOutputTime() == time, "the step's time was not kept");
    }
  }

  void start(Unit& unit) {
    attempt([&] { unit.lidar ? unit.lidar->start() : unit.automation->start(); });
    const auto* instance = static_cast<const RuntimeInstance*>(unit.instance());
    if (instance != nullptr && instance->io != nullptr) {
      FUZZ_CHECK(instance->io->getDecoratedObject().getDataInterfaceCount() <= 1,
                 "data interfaces pile up over starts");
    }
  }

  void publish(Run& run, std::size_t lidar, int objects) {
    const int32_t id = lidarIds_[lidar];
    pb::ScannerSensorResult result = test_support::makeResult(id, {objects, 1}, 0.25 * time_);
    const ovixio::DataInterface writer = run.provider.openInterface(
        "ovix/lidarresultmodel", "sensorResult:uniqueID=" + std::to_string(id), false, true);
    run.provider.write(writer, result.SerializeAsString());
  }

  const Plugin& plugin_;
  const TestDataFiles& files_;
  ovix::pb_objects::Experiment* experiment_ = nullptr;
  velorin_object_t* experimentHandle_ = nullptr;
  velorin_object_t* car_ = nullptr;
  std::vector<velorin_object_t*> lidars_;
  std::vector<int32_t> lidarIds_;
  host::HostSimulation simulation_;  // outlives the units attached to it
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<std::optional<Unit>> units_;  // go before the runs and the simulation
  int64_t time_ = 0;
};

void Session::operate(fuzzsupport::ByteReader& input) {
  const std::uint8_t operation = input.byte() % 14;
  std::optional<Unit>& slot = unitSlot(input);
  switch (operation) {
    case 0:
      createLidarUnit(slot, input.byte() % kLidars);
      return;
    case 1:
      createAutomationUnit(slot, input.byte() % kLidars);
      return;
    case 2:
      slot.reset();
      return;
    case 3: {
      std::unique_ptr<Run>& run = runSlot(input);
      run = std::make_unique<Run>(test_support::lidarModel(*experiment_), lidarIds_);
      return;
    }
    case 4:
      if (std::unique_ptr<Run>& run = runSlot(input)) run->context.reset();
      return;
    default:
      break;
  }
  if (!slot) return;
  Unit& unit = *slot;
  switch (operation) {
    case 5: {
      std::unique_ptr<Run>& run = runSlot(input);
      const auto mode = static_cast<host::TestData::Mode>(input.byte() % 4);
      const std::string path = files_.path(input.byte() % 3);
      if (run && run->context) {
        attempt([&] { run->context->addInstance(unit.instance(), {mode, path}); });
      }
      return;
    }
    case 6:
      host::RunContext::remove(unit.instance());
      return;
    case 7:
      start(unit);
      return;
    case 8:
      step(unit);
      return;
    case 9:
      attempt([&] { unit.lidar ? unit.lidar->terminate() : unit.automation->terminate(); });
      return;
    case 10: {
      std::unique_ptr<Run>& run = runSlot(input);
      const int objects = input.byte() % 5;
      if (run) publish(*run, input.byte() % kLidars, objects);
      return;
    }
    case 11:
      if (unit.lidar) attempt([&] { unit.lidar->attach(&simulation_, 0); });
      return;
    case 12:
      if (unit.lidar) {
        plugin_.velorin_lidar_get_configuration().freePorts(
            reinterpret_cast<ovix::SimulationUnit*>(unit.lidar.get()));
      }
      return;
    default:
      // What a host reads after a step: the port and the run's report.
      if (unit.lidar) attempt([&] { unit.lidar->getPortMemory(0); });
      if (host::RunContext* run = host::RunContext::find(unit.instance())) {
        run->getReport(unit.instance()).toString();
      }
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = fuzzsupport::silenceProtobufLog();
  (void)silenced;
  static const Plugin& plugin = Plugin::get();
  static const TestDataFiles files;
  fuzzsupport::ByteReader input(data, size);
  Session session(plugin, files);
  for (std::size_t count = 0; count < kMaxOperations && !input.empty(); ++count) {
    session.operate(input);
  }
  return 0;
}
