#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ResultsFile.h"
#include "host/HostSimulation.h"
#include "host/InstanceUnit.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "ovix/CompareTestReport.h"
#include "ovix/DataProvider.h"
#include "scannersensor.pb.h"
#include "velorin/ScannerSensorMessage.h"
#include "velorin/ScannerSensorTA.h"

namespace lidarhost {

class ExperimentSetup;
class PluginExports;
class TestAutomationFile;

// What a run does with test data: record it into a folder, or compare the run with what a
// folder holds. The folder has one file per unit, named after the unit (unitFileName).
struct TestDataFolder {
  enum class Mode { kNone, kRecord, kCompare };
  Mode mode = Mode::kNone;
  std::string path;
};

// A compare run's finding in one unit's test data.
struct UnitMismatch {
  std::string unit;
  bool unitNotRun;  // the folder holds test data of a unit this run does not have
  replay::CompareTestReport::Mismatch mismatch;
};

// One simulation run of an experiment's lidars as the platform runs it: the run's data provider
// holds copies of the configuration's initial data objects; each lidar has a unit of the plug-in
// (velorin_lidarsensor_create_unit), each sensor with test-automation inputs also a "Lidar_TA"
// unit the host runs itself; all are attached to one host simulation.
//
// A step, in this order: each sensor's result of the step replaces its entry in
// "ovix/lidarresultmodel", published through the data provider with its encoding (an empty
// result, written, when the step has none for it); the test-automation records are filled; then
// every unit steps in the order of its IO's priority (test automation 0 before the lidars' 30).
// Afterwards each lidar unit's port holds the step's detection records.
//
// The run holds no step of its own: each step is handed in, read from the results file as the
// run reaches it, and publishing moves its parsed results into the data provider, so that the
// step then holds what they replaced there.
class HostRun {
 public:
  // Creates and attaches the units. Throws std::runtime_error naming what failed: a lidar whose
  // record count is unknown, an export and its code, an input of a sensor the experiment lacks,
  // a unit name that two units share, a compare folder that is missing or lacks a unit's file.
  // `testAutomation` (may be null) must outlive the run.
  HostRun(const PluginExports& exports, const ExperimentSetup& setup,
          const TestAutomationFile* testAutomation, TestDataFolder testData);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // Checks a run's inputs before anything of it is printed, holding one results step at a
  // time: the first `steps` steps of `results` (every step when 0) and the test-automation
  // inputs against the experiment's sensors and the steps' times. Without `results` the run
  // takes `steps` steps (at least 1) without results. Returns the number of steps the run
  // takes, and leaves `results` at its first step. Throws std::runtime_error naming the first
  // problem: a results file holding no step or fewer than `steps`, a result or input of a sensor
  // the experiment lacks, an input at a time the run has no step of.
  static std::size_t checkInputs(const ExperimentSetup& setup, ResultsFile* results,
                                 const TestAutomationFile* testAutomation, std::size_t steps);

  // Step `index` of a run: the next step of `results`, or without results an empty step at
  // index * 100 ms, into *step. Throws std::runtime_error when the file ends before the step
  // (it changed since the check) or as ResultsFile::next does.
  static void readStep(ResultsFile* results, std::size_t index, ResultsFile::Step* step);

  // Starts every unit; a compare run then reads each unit's test data.
  void start();
  // The run's next step, with the results of `step`, which it takes (see above).
  void step(ResultsFile::Step& step);
  // Terminates every unit; a recording run then completes its files.
  void finish();

  // The steps run so far, and the time of the last of them (milliseconds).
  std::size_t getStepCount() const { return stepCount_; }
  std::int64_t getTime() const { return time_; }

  // The lidar units, in the experiment's sensor order.
  std::size_t getLidarCount() const { return lidars_.size(); }
  const std::string& getLidarName(std::size_t lidar) const;
  std::int32_t getLidarId(std::size_t lidar) const;
  // The port of the lidar's unit and its record count.
  const VELORIN_SCANNERSENSOR_MESSAGE* getRecords(std::size_t lidar) const;
  std::size_t getRecordCount(std::size_t lidar) const;

  // The sensor's settings as the run's "ovix/lidarmodel" holds them now.
  const pb::ScannerSensor& getRunSettings(std::int32_t uniqueId) const;

  // After finish in a compare run: every mismatch, unit by unit, then the files of units this
  // run lacks; and how many values and units were compared.
  std::vector<UnitMismatch> getMismatches() const;
  std::size_t getComparedValueCount() const;
  std::size_t getUnitCount() const;

  // The name of a unit's test-data file: the unit name with every byte outside A-Z, a-z, 0-9,
  // '_' and '-' written as %XX, followed by ".txt"; so no name reaches outside the folder.
  static std::string unitFileName(const std::string& unitName);

 private:
  struct Lidar {
    std::int32_t uniqueId;
    std::string name;
    std::size_t recordCount;
    host::UnitPtr unit;
    ovixio::DataInterface writer;
    std::string emptyResult;  // the bytes of a step without a result for the sensor
  };
  struct Automation {
    std::int32_t uniqueId;
    std::string name;
    std::unique_ptr<VELORIN_SCANNERSENSOR_TA> record;
    std::unique_ptr<host::InstanceUnit> unit;
  };
  struct Stepper {
    std::int32_t priority;
    bool isLidar;
    std::size_t index;
  };

  host::TestData testDataFor(const std::string& unitName);
  void stepUnit(const Stepper& stepper, std::int64_t time);
  // Calls each unit in stepping order; a failure names what was being done and the unit.
  void forEachUnit(const char* doing, void (ovix::ISimulationUnit::*lidarCall)(),
                   void (host::InstanceUnit::*automationCall)());
  const std::string& unitName(const Stepper& stepper) const;

  const TestAutomationFile* testAutomation_;
  TestDataFolder testData_;
  ovixio::DataProvider provider_;
  std::unique_ptr<host::RunContext> run_;
  host::HostSimulation simulation_;
  std::vector<Lidar> lidars_;
  std::vector<Automation> automations_;
  std::vector<Stepper> order_;
  std::unordered_map<std::int32_t, std::size_t> lidarById_;
  std::vector<char> written_;       // per lidar, reused by every step
  std::vector<std::string> files_;  // test-data file names the units use
  bool started_ = false;
  std::size_t stepCount_ = 0;
  std::int64_t time_ = 0;
};

}  // namespace lidarhost
