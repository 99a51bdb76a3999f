#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
class ResultsFile;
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
// A run plays its results once: publishing moves a step's parsed results into the data provider,
// and the results file's step then holds what they replaced there. To play a step again, restore
// its results first.
class HostRun {
 public:
  // Creates and attaches the units. Throws std::runtime_error naming what failed: a lidar whose
  // record count is unknown, an export and its code, a result or input of a sensor the
  // experiment lacks, a unit name that two units share, a compare folder that is missing or
  // lacks a unit's file. `results` and `testAutomation` (may be null) must outlive the run.
  HostRun(const PluginExports& exports, const ExperimentSetup& setup, ResultsFile& results,
          const TestAutomationFile* testAutomation, TestDataFolder testData);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // Starts every unit; a compare run then reads each unit's test data.
  void start();
  // Step `index` of the results file (0 to getStepCount() - 1), which it takes the results of.
  void step(std::size_t index);
  // Terminates every unit; a recording run then completes its files.
  void finish();

  std::size_t getStepCount() const;
  std::int64_t getStepTime(std::size_t index) const;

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

  ResultsFile& results_;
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
};

}  // namespace lidarhost
