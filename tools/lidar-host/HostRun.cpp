/*
 * Builds the simulation units of a lidar run, feeds them one step of results at a time, and
 * reports their detection records and test-data mismatches. Input checking and step reading are
 * static, so a caller can validate a whole results file before any unit exists and then pull its
 * steps singly. The constructor copies the configuration's data objects into the run's own
 * provider, creates the units and sorts them by priority; start, step and finish must then follow
 * in that order. Lidars and automations live in two vectors, and the lookup map, the written flags
 * and the stepping order refer to them by index, so neither vector may be reordered after
 * construction.
 */
#include "HostRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

#include "ExperimentSetup.h"
#include "PluginExports.h"
#include "TestAutomationFile.h"
#include "host/ErrorHandler.h"
#include "host/LogHandler.h"
#include "lidar.pb.h"
#include "ovix/IOvixIO.h"
#include "velorin/RuntimeInstance.h"

namespace lidarhost {
namespace {

const std::string kResultModelName = "ovix/lidarresultmodel";
const std::string kLidarModelName = "ovix/lidarmodel";
// Shared by checkInputs and readStep, which must produce the same times: test-automation inputs
// are checked against the former and looked up by the latter.
constexpr std::int64_t kStepMilliseconds = 100;  // of a run without a results file

// Takes the untyped runtime instance pointer that both kinds of unit hand out. An instance without
// an IO counts as priority 0.
std::int32_t priorityOf(void* work1) {
  const auto* instance = static_cast<const RuntimeInstance*>(work1);
  return instance && instance->io ? instance->io->getPriority() : 0;
}

}  // namespace

std::size_t HostRun::checkInputs(const ExperimentSetup& setup, ResultsFile* results,
                                 const TestAutomationFile* testAutomation, std::size_t steps) {
  const std::set<std::int32_t> ids = setup.getSensorIds();
  std::vector<std::int64_t> times;
  if (results) {
    times = results->check(ids, steps);
    if (times.empty()) {
      throw std::runtime_error(results->getPath() + ": the results file holds no step");
    }
    // Cannot trigger when steps is 0, which stands for the whole file.
    if (steps > times.size()) {
      throw std::runtime_error("--steps " + std::to_string(steps) + ": the results file holds " +
                               std::to_string(times.size()) + " steps");
    }
  } else {
    // Without a file, 0 steps still gives one step at time 0, while 3 steps give the times 0, 100
    // and 200.
    for (std::size_t i = 0; i < std::max<std::size_t>(steps, 1); ++i) {
      times.push_back(static_cast<std::int64_t>(i) * kStepMilliseconds);
    }
  }
  // With --steps the file may go on: inputs after the run's last step are outside the run.
  if (testAutomation) {
    testAutomation->check(ids, std::set<std::int64_t>(times.begin(), times.end()),
                          results && steps != 0);
  }
  return times.size();
}

void HostRun::readStep(ResultsFile* results, std::size_t index, ResultsFile::Step* step) {
  if (!results) {
    step->time = static_cast<std::int64_t>(index) * kStepMilliseconds;
    // The caller reuses one step object, so whatever the previous step left in it has to go.
    step->results.clear();
  } else if (!results->next(step)) {
    throw std::runtime_error(results->getPath() + ": the file ends after " + std::to_string(index) +
                             " steps; it changed during the run");
  }
}

HostRun::HostRun(const PluginExports& exports, const ExperimentSetup& setup,
                 const TestAutomationFile* testAutomation, TestDataFolder testData)
    : testAutomation_(testAutomation), testData_(std::move(testData)) {
  // Runs before any folder or unit is made, so an experiment with an unusable lidar leaves nothing
  // behind.
  for (const LidarSensorInfo& sensor : setup.getSensors()) {
    if (!sensor.recordsProblem.empty()) {
      throw std::runtime_error(
          "the lidar sensor " + sensor.name + " (" + std::to_string(sensor.uniqueId) +
          ") cannot run: its record count is unknown: " + sensor.recordsProblem);
    }
  }
  if (testData_.mode == TestDataFolder::Mode::kRecord) {
    std::filesystem::create_directories(testData_.path);
  } else if (testData_.mode == TestDataFolder::Mode::kCompare &&
             !std::filesystem::is_directory(testData_.path)) {
    throw std::runtime_error("the test-data folder '" + testData_.path + "' does not exist");
  }

  for (const zel::InitialDataObject& object : setup.getConfigData().getInitialDataObjects()) {
    // New() on the message gives an empty one of the same concrete type, so the copy works without
    // knowing which data object it is. The run changes its copies as it steps, and the setup's
    // originals stay as configured.
    std::unique_ptr<google::protobuf::Message> copy(object.message->New());
    copy->CopyFrom(*object.message);
    provider_.addDataObject(object.name, std::move(copy));
  }
  run_ = std::make_unique<host::RunContext>(provider_);

  for (const LidarSensorInfo& sensor : setup.getSensors()) {
    ovix::SimulationUnit* created = nullptr;
    const int code = exports.velorin_lidarsensor_create_unit(sensor.handle, &created);
    if (code != 0) {
      throw std::runtime_error(
          sensor.name + ": " +
          PluginExports::describeFailure("velorin_lidarsensor_create_unit", code));
    }
    host::UnitPtr unit(ovix::unitInterface(created));
    // A result carrying just the sensor's identity, serialized once here and written again in each
    // step that has nothing for this sensor.
    pb::ScannerSensorResult empty;
    empty.set_uniqueid(sensor.uniqueId);
    empty.set_name(sensor.name);
    // Must come before the push_back: the current size is the index the new lidar is about to get.
    lidarById_.emplace(sensor.uniqueId, lidars_.size());
    // Braced initializers are evaluated left to right, so the record count is read from the unit's
    // parameter 1 before the unit is moved into the member after it. Reordering the fields of
    // Lidar would break this.
    lidars_.push_back(
        Lidar{sensor.uniqueId, sensor.name,
              static_cast<std::size_t>(unit->getParameters().getValue(1)), std::move(unit),
              provider_.openInterface(kResultModelName,
                                      "sensorResult:uniqueID=" + std::to_string(sensor.uniqueId),
                                      false, true),
              empty.SerializeAsString()});
    // Valid until the next push_back, which may move the elements.
    Lidar& lidar = lidars_.back();
    run_->addUnit(*lidar.unit, testDataFor(lidar.unit->getName()));
    lidar.unit->attach(&simulation_, static_cast<std::int32_t>(lidars_.size() - 1));
  }
  written_.assign(lidars_.size(), 0);

  if (testAutomation_) {
    const ModuleConfiguration configuration = exports.velorin_lidar_ta_get_configuration();
    for (std::int32_t id : testAutomation_->getSensorIds()) {
      const auto lidar = lidarById_.find(id);
      if (lidar == lidarById_.end()) {
        throw std::runtime_error("test-automation inputs of sensor " + std::to_string(id) +
                                 ", which the experiment lacks");
      }
      // The record sits on the heap because the unit is given its address below; that address
      // stays the same when the automation is moved into the vector.
      Automation automation{id, lidars_[lidar->second].name + "_TA",
                            std::make_unique<VELORIN_SCANNERSENSOR_TA>(), nullptr};
      ovixio::OvixIOParameters parameters;
      parameters.addValue(id);
      automation.unit = std::make_unique<host::InstanceUnit>(
          configuration, automation.name, parameters, std::vector<void*>{automation.record.get()},
          new LogHandler(nullptr, stderr, 0, LogHandlerLogLevel::kWarning),
          new ErrorHandler(nullptr, stderr));
      run_->addInstance(automation.unit->getRuntimeInstance(), testDataFor(automation.name));
      automations_.push_back(std::move(automation));
    }
  }

  // Automations go in before lidars, and the sort below is stable, so at equal priority an
  // automation still steps ahead of every lidar. With priorities 0 and 30 the sort alone gives
  // that order.
  for (std::size_t i = 0; i < automations_.size(); ++i) {
    order_.push_back({priorityOf(automations_[i].unit->getRuntimeInstance()), false, i});
  }
  for (std::size_t i = 0; i < lidars_.size(); ++i) {
    order_.push_back({priorityOf(lidars_[i].unit->getRuntimeInstance()), true, i});
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [](const Stepper& a, const Stepper& b) { return a.priority < b.priority; });
}

HostRun::~HostRun() = default;

// Claims the unit's file name in files_ and says what the run context does with that file. Without
// test data it returns early, and neither the duplicate check nor the claim takes place.
host::TestData HostRun::testDataFor(const std::string& unitName) {
  if (testData_.mode == TestDataFolder::Mode::kNone) return {};
  const std::string file = unitFileName(unitName);
  // Different unit names cannot collide here, because the encoding in unitFileName is reversible;
  // a match means the same name twice.
  if (std::find(files_.begin(), files_.end(), file) != files_.end()) {
    throw std::runtime_error("two units are named '" + unitName +
                             "': their test data would share one file");
  }
  files_.push_back(file);
  const std::string path = (std::filesystem::path(testData_.path) / file).string();
  // Checked while the units are being built, so a compare lacking a file fails before any step
  // runs.
  if (testData_.mode == TestDataFolder::Mode::kCompare && !std::filesystem::exists(path)) {
    throw std::runtime_error("the test-data folder '" + testData_.path +
                             "' holds no test data of the unit " + unitName + " (" + file + ")");
  }
  return {testData_.mode == TestDataFolder::Mode::kRecord ? host::TestData::Mode::kRecord
                                                          : host::TestData::Mode::kCompare,
          path};
}

const std::string& HostRun::unitName(const Stepper& stepper) const {
  return stepper.isLidar ? lidars_[stepper.index].name : automations_[stepper.index].name;
}

void HostRun::start() {
  forEachUnit("starting", &ovix::ISimulationUnit::start, &host::InstanceUnit::start);
  // Set after the last unit has started. If one throws, the flag stays false and finish terminates
  // nothing.
  started_ = true;
}

// Takes one member function per kind of unit, since the two classes share no interface here. The
// first failure ends the loop, and the units after it are not called.
void HostRun::forEachUnit(const char* doing, void (ovix::ISimulationUnit::*lidarCall)(),
                          void (host::InstanceUnit::*automationCall)()) {
  for (const Stepper& stepper : order_) {
    try {
      if (stepper.isLidar) {
        (lidars_[stepper.index].unit.get()->*lidarCall)();
      } else {
        (automations_[stepper.index].unit.get()->*automationCall)();
      }
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(doing) + " the unit " + unitName(stepper) + ": " +
                               e.what());
    }
  }
}

void HostRun::step(ResultsFile::Step& step) {
  // Counted before the units run, so a step that fails is included in getStepCount; index keeps
  // the zero-based number for the error text.
  const std::size_t index = stepCount_++;
  time_ = step.time;
  simulation_.setTime(step.time);
  // The flags describe the current step alone. A flag left from the step before would suppress the
  // empty result below.
  std::fill(written_.begin(), written_.end(), 0);
  for (ResultsFile::Result& result : step.results) {
    const auto found = lidarById_.find(result.uniqueId);
    if (found == lidarById_.end()) throw ResultsFile::unknownSensor(result);
    const std::size_t lidar = found->second;
    // Leaves result.message holding what the provider had before, so the step's contents must not
    // be read as input after this.
    provider_.publish(lidars_[lidar].writer, result.message, result.encoding);
    written_[lidar] = 1;
  }
  for (std::size_t lidar = 0; lidar < lidars_.size(); ++lidar) {
    // Without this the sensor's entry would still hold the result of an earlier step, and the
    // lidar would detect the same objects again.
    if (!written_[lidar]) provider_.write(lidars_[lidar].writer, lidars_[lidar].emptyResult);
  }
  // Assigns into the existing record instead of replacing it, because the unit reads it through
  // the address it got at construction. A sensor with no input at this time gets a
  // value-initialized record, not the previous one.
  for (Automation& automation : automations_) {
    const TestAutomationFile::Input* input = testAutomation_->find(step.time, automation.uniqueId);
    *automation.record = input ? input->record : VELORIN_SCANNERSENSOR_TA{};
  }
  for (const Stepper& stepper : order_) {
    try {
      stepUnit(stepper, step.time);
    } catch (const std::exception& e) {
      throw std::runtime_error("step " + std::to_string(index) + " (time " +
                               std::to_string(step.time) + " ms), unit " + unitName(stepper) +
                               ": " + e.what());
    }
  }
}

void HostRun::stepUnit(const Stepper& stepper, std::int64_t time) {
  if (stepper.isLidar) {
    lidars_[stepper.index].unit->output(time);
  } else {
    automations_[stepper.index].unit->output();
  }
}

void HostRun::finish() {
  if (!started_) return;
  // Cleared before the units are called, so a second finish does nothing, even when the first one
  // threw.
  started_ = false;
  forEachUnit("terminating", &ovix::ISimulationUnit::terminate, &host::InstanceUnit::terminate);
}

const std::string& HostRun::getLidarName(std::size_t lidar) const { return lidars_.at(lidar).name; }

std::int32_t HostRun::getLidarId(std::size_t lidar) const { return lidars_.at(lidar).uniqueId; }

// The pointer refers to the unit's own port memory, which the next step overwrites. Read
// getRecordCount entries from it, and copy what must outlast the step. An index out of range
// throws std::out_of_range.
const VELORIN_SCANNERSENSOR_MESSAGE* HostRun::getRecords(std::size_t lidar) const {
  return static_cast<const VELORIN_SCANNERSENSOR_MESSAGE*>(
      lidars_.at(lidar).unit->getPortMemory(0));
}

std::size_t HostRun::getRecordCount(std::size_t lidar) const {
  return lidars_.at(lidar).recordCount;
}

const pb::ScannerSensor& HostRun::getRunSettings(std::int32_t uniqueId) const {
  // Reads the run's copy in the provider, not the setup's model, so changes made during the run
  // are seen. A data object of another type makes the cast throw std::bad_cast.
  const auto& model = dynamic_cast<const pb::LidarModel&>(provider_.getDataObject(kLidarModelName));
  for (const pb::LidarSensor& sensor : model.sensor()) {
    if (sensor.scannersensor().sensorbase().uniqueid() == uniqueId) return sensor.scannersensor();
  }
  throw std::runtime_error("the run's \"" + kLidarModelName + "\" has no sensor " +
                           std::to_string(uniqueId));
}

std::vector<UnitMismatch> HostRun::getMismatches() const {
  std::vector<UnitMismatch> found;
  if (testData_.mode != TestDataFolder::Mode::kCompare) return found;
  for (const Stepper& stepper : order_) {
    const void* work1 = stepper.isLidar ? lidars_[stepper.index].unit->getRuntimeInstance()
                                        : automations_[stepper.index].unit->getRuntimeInstance();
    // Reports are looked up by runtime instance, the same key the units have in the run context.
    for (const auto& mismatch : run_->getReport(work1).getMismatches()) {
      found.push_back({unitName(stepper), false, mismatch});
    }
  }
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(testData_.path)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".txt" &&
        std::find(files_.begin(), files_.end(), file) == files_.end()) {
      others.push_back(file);
    }
  }
  // Directory iteration has no defined order; sorting keeps the output the same from run to run.
  std::sort(others.begin(), others.end());
  for (const std::string& file : others) {
    replay::CompareTestReport::Mismatch mismatch{};
    mismatch.kind = replay::CompareTestReport::Kind::kStepNotRun;
    // Drops the four characters of ".txt". The name stays in its encoded form, so a file
    // "Front%20Left.txt" is reported as "Front%20Left".
    found.push_back({file.substr(0, file.size() - 4), true, mismatch});
  }
  return found;
}

std::size_t HostRun::getComparedValueCount() const {
  std::size_t count = 0;
  if (testData_.mode != TestDataFolder::Mode::kCompare) return count;
  for (const Lidar& lidar : lidars_) {
    count += run_->getReport(*lidar.unit).getComparedValueCount();
  }
  for (const Automation& automation : automations_) {
    count += run_->getReport(automation.unit->getRuntimeInstance()).getComparedValueCount();
  }
  return count;
}

std::size_t HostRun::getUnitCount() const { return lidars_.size() + automations_.size(); }

// For example "Lidar 1" becomes "Lidar%201.txt": the space is byte 0x20, whose high half gives '2'
// and low half '0'. A '%' in the name is itself written as "%25", which keeps different names
// apart.
std::string HostRun::unitFileName(const std::string& unitName) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string file;
  for (std::size_t i = 0; i < unitName.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kHex.
    const auto byte = static_cast<unsigned char>(unitName[i]);
    // Explicit ranges, unlike std::isalnum, do not depend on the locale, so a folder recorded
    // under one locale matches under another.
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '_' || byte == '-';
    if (kept) {
      file += static_cast<char>(byte);
    } else {
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 15];
    }
  }
  return file + ".txt";
}

}  // namespace lidarhost
