// Drives the plug-in's run-time units as a host does: configurations, unit creation, a run
// through the host runtime's callbacks, and the handler members the plug-in exports. Only the
// plug-in's exports (through dlopen) and the platform libraries are used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/ErrorHandler.h"
#include "host/HostSimulation.h"
#include "host/LogHandler.h"
#include "host/ObjectFunctions.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "interface/LidarOnCar.h"
#include "ovix/ErrorCodes.h"
#include "ovix/OvixIO.h"
#include "support/PluginLibrary.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorMessage.h"
#include "velorin/SimulationUnit.h"

extern "C" int velorinCheckConfigurationsFromC(const char* pluginPath, char* failure,
                                               size_t failureSize);

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;

struct Plugin {
  VELORIN_PLUGIN_FUNCTION(velorin_get_module_configurations)
  VELORIN_PLUGIN_FUNCTION(velorin_lidar_get_configuration)
  VELORIN_PLUGIN_FUNCTION(velorin_lidar_ta_get_configuration)
  VELORIN_PLUGIN_FUNCTION(velorin_lidarsensor_create_unit)

  static const Plugin& get() {
    static const Plugin plugin;
    return plugin;
  }
};

// What the test needs to tell that an owned handler was released and when.
struct HandlerTrace {
  host::MessageLog log;
  int errorHandlersDestroyed = 0;
  int logHandlersDestroyed = 0;
  size_t errorsWhenDestroyed = 0;
};

class TracedErrorHandler : public ErrorHandler {
 public:
  explicit TracedErrorHandler(HandlerTrace& trace, bool throws = false)
      : ErrorHandler(&trace.log), trace_(trace), throws_(throws) {}
  ~TracedErrorHandler() override {
    ++trace_.errorHandlersDestroyed;
    trace_.errorsWhenDestroyed = trace_.log.getErrors().size();
  }
  void error(const char* text) override {
    ErrorHandler::error(text);
    if (throws_) throw std::runtime_error("handler fails as well");
  }

 private:
  HandlerTrace& trace_;
  bool throws_;
};

class TracedLogHandler : public LogHandler {
 public:
  explicit TracedLogHandler(HandlerTrace& trace) : LogHandler(&trace.log), trace_(trace) {}
  ~TracedLogHandler() override { ++trace_.logHandlersDestroyed; }

 private:
  HandlerTrace& trace_;
};

RuntimeInstance& instanceOf(ovix::ISimulationUnit& unit) {
  return *static_cast<RuntimeInstance*>(unit.getRuntimeInstance());
}

class LidarUnitExportsTest : public LidarOnCar {
 protected:
  LidarUnitExportsTest() : plugin(Plugin::get()) {}

  // A lidar unit attached to a simulation, in a run that reads the results the test publishes.
  struct UnitInRun {
    explicit UnitInRun(LidarUnitExportsTest& test, host::TestData testData = {})
        : results({test.lidarId}), run(results.provider()), unit(test.createUnit()) {
      run.addUnit(*unit, std::move(testData));
      unit->attach(&simulation, 0);
    }
    test_support::ResultHost results;
    host::RunContext run;
    host::UnitPtr unit;
    host::HostSimulation simulation;
  };

  // `steps` steps of a lidar unit in a run with the given test data; `change` may alter a
  // step's result before it is published. Returns the run's report after the unit terminated.
  replay::CompareTestReport runSteps(
      host::TestData testData,
      const std::function<void(int, pb::ScannerSensorResult&)>& change = nullptr, int steps = 3) {
    UnitInRun running(*this, std::move(testData));
    running.unit->start();
    for (int step = 0; step < steps; ++step) {
      pb::ScannerSensorResult result = test_support::makeResult(lidarId, {1, step}, step);
      if (change) change(step, result);
      running.results.publish(lidarId, result);
      running.unit->output(step);
    }
    running.unit->terminate();
    return running.run.getReport(*running.unit);
  }

  const Plugin& plugin;
};

TEST_F(LidarUnitExportsTest, ConfigurationListHoldsTheTwoRecordsOnce) {
  const std::vector<ModuleConfiguration>* list = plugin.velorin_get_module_configurations();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(plugin.velorin_get_module_configurations(), list);
  ASSERT_EQ(list->size(), 2u);
  const ModuleConfiguration expected[] = {plugin.velorin_lidar_get_configuration(),
                                          plugin.velorin_lidar_ta_get_configuration()};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].moduleName);
    const ModuleConfiguration& listed = (*list)[i];
    EXPECT_EQ(listed.moduleName, expected[i].moduleName);
    EXPECT_EQ(listed.ioClassName, expected[i].ioClassName);
    EXPECT_EQ(listed.create, expected[i].create);
    EXPECT_EQ(listed.createPorts, expected[i].createPorts);
    EXPECT_EQ(listed.freePorts, expected[i].freePorts);
    EXPECT_EQ(listed.parameterSpec, expected[i].parameterSpec);
    EXPECT_EQ(listed.portSpec, expected[i].portSpec);
    EXPECT_EQ(listed.order, static_cast<int32_t>(i));
  }
  EXPECT_STREQ((*list)[0].moduleName, "Lidar");
  EXPECT_STREQ((*list)[1].moduleName, "Lidar_TA");
}

TEST_F(LidarUnitExportsTest, CHostReadsEveryFieldOfBothConfigurations) {
  char failure[256] = "";
  EXPECT_EQ(velorinCheckConfigurationsFromC(LIDAR_PLUGIN_PATH, failure, sizeof failure), 0)
      << failure;
}

TEST_F(LidarUnitExportsTest, CreatedUnitHoldsParametersInstanceAndZeroedPort) {
  host::UnitPtr unit = createUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->getName(), "Lidar_1");
  EXPECT_EQ(unit->getOrder(), 0);
  EXPECT_EQ(unit->getIndex(), 0);
  EXPECT_EQ(unit->getLastOutputTime(), -2);
  ovixio::OvixIOParameters& parameters = unit->getParameters();
  ASSERT_EQ(parameters.getSize(), 2u);
  EXPECT_EQ(parameters.getValue(0), lidarId);
  EXPECT_EQ(parameters.getValue(1), 3);

  const RuntimeInstance& instance = instanceOf(*unit);
  EXPECT_EQ(instance.io->getClassName(), "ScannerSensorReplay");
  EXPECT_EQ(instance.io->getDecoratedObject().getClassName(), "LidarSensorOutput");
  EXPECT_EQ(instance.logHandler, nullptr);
  EXPECT_EQ(instance.errorHandler, nullptr);
  EXPECT_EQ(instance.status, 0);
  EXPECT_EQ(instance.startSignature, "void velorin_startFcn(void ** work1, double p1, double p2)");
  EXPECT_EQ(instance.outputSignature,
            "void velorin_outputFcn(void ** work1, VELORIN_SCANNERSENSOR_MESSAGE y1[p2])");
  EXPECT_EQ(instance.reservedText, "");
  EXPECT_EQ(instance.ioUniqueName, "Lidar_1");

  try {
    unit->getPortMemory(0);
    ADD_FAILURE() << "port memory of a detached unit";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not attached to simulation. Cannot get port memory for unit: Lidar_1");
  }
  host::HostSimulation simulation;
  unit->attach(&simulation, 4);
  EXPECT_EQ(unit->getIndex(), 4);
  const auto* records = static_cast<const unsigned char*>(unit->getPortMemory(0));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records, unit->getPortMemoryList().at(0));
  EXPECT_EQ(simulation.getOutputPortAccesses(unit.get()), 1u);
  EXPECT_EQ(simulation.getInputPortAccesses(unit.get()), 0u);
  const std::vector<unsigned char> zeros(3 * sizeof(Record), 0);
  EXPECT_EQ(std::memcmp(records, zeros.data(), zeros.size()), 0);
  try {
    unit->getPortMemory(1);
    ADD_FAILURE() << "port memory of a port without configuration";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "No port configuration for port: 1. Cannot get port memory for unit: Lidar_1");
  }
  try {
    unit->attach(&simulation, 5);
    ADD_FAILURE() << "second attach";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "SimulationUnit is already attached to a simulation");
  }
  EXPECT_EQ(unit->getIndex(), 4);
}

TEST_F(LidarUnitExportsTest, RunStepsCarryEachResultIntoThePort) {
  UnitInRun running(*this);
  test_support::ResultHost& results = running.results;
  host::UnitPtr& unit = running.unit;
  unit->start();
  EXPECT_EQ(unit->getLastOutputTime(), -2);

  const std::vector<std::vector<int>> steps = {{2, 1}, {0}, {1, 5}};
  for (size_t step = 0; step < steps.size(); ++step) {
    SCOPED_TRACE(step);
    const pb::ScannerSensorResult result =
        test_support::makeResult(lidarId, steps[step], 0.5 * static_cast<double>(step));
    results.publish(lidarId, result);
    const auto time = static_cast<int64_t>(100 * (step + 1));
    unit->output(time);
    EXPECT_EQ(unit->getLastOutputTime(), time);
    const auto* records = static_cast<const Record*>(unit->getPortMemory(0));
    size_t written = 0;
    for (const pb::BeamResult& beam : result.beamresult()) {
      for (const pb::ObjectResult& object : beam.objectresult()) {
        if (written == 3) break;
        const Record& record = records[written++];
        EXPECT_EQ(record.Valid, 1);
        EXPECT_EQ(record.Timestamp, result.simulationtime().timestamp());
        EXPECT_EQ(record.ActiveBeamID, static_cast<uint32_t>(beam.beamid()));
        EXPECT_EQ(record.Range, object.range());
        EXPECT_EQ(record.TargetID, static_cast<uint32_t>(object.numericalid()));
      }
    }
    for (size_t i = written; i < 3; ++i) EXPECT_EQ(records[i].Valid, 0) << "record " << i;
  }

  // A step that fails (the sensor's result is gone) leaves the last output time as it was.
  dynamic_cast<pb::ScannerSensorResultModel&>(
      results.provider().mutableDataObject("ovix/lidarresultmodel"))
      .clear_sensorresult();
  EXPECT_THROW(unit->output(400), std::runtime_error);
  EXPECT_EQ(unit->getLastOutputTime(), 300);
  unit->terminate();
  unit->start();
  EXPECT_EQ(unit->getLastOutputTime(), -2);
}

TEST_F(LidarUnitExportsTest, RecordedRunComparesCleanAndFindsAChangedValue) {
  test_support::TempDir directory;
  const std::string path = directory.file("lidar.txt");
  runSteps({host::TestData::Mode::kRecord, path});

  const replay::CompareTestReport same = runSteps({host::TestData::Mode::kCompare, path});
  EXPECT_TRUE(same.passed()) << same.toString();
  EXPECT_EQ(same.getComparedValueCount(), (1u + 2u + 3u) * 16u) << "valid records of the steps";

  // A range 0.5 m off in step 1 is beyond its tolerances; a Theta 0.005 rad off is within them.
  const replay::CompareTestReport changed =
      runSteps({host::TestData::Mode::kCompare, path}, [](int step, pb::ScannerSensorResult& r) {
        if (step != 1) return;
        pb::ObjectResult& object = *r.mutable_beamresult(1)->mutable_objectresult(0);
        object.set_range(object.range() + 0.5);
        object.mutable_detectionangle()->set_azimuth(object.detectionangle().azimuth() + 0.005);
      });
  ASSERT_EQ(changed.getMismatches().size(), 1u) << changed.toString();
  const replay::CompareTestReport::Mismatch& mismatch = changed.getMismatches()[0];
  EXPECT_EQ(mismatch.kind, replay::CompareTestReport::Kind::kValueDiffers);
  EXPECT_EQ(mismatch.timeStamp, 1);
  EXPECT_EQ(mismatch.name, "Out[1].Range");
  EXPECT_EQ(mismatch.actual, mismatch.recorded + 0.5);
}

// The parameters a host can reach are not the size of the port block: a unit whose record count
// was changed after its port was made refuses to start and to step, and writes nothing.
TEST_F(LidarUnitExportsTest, RecordCountChangedAfterCreationIsRefusedAndNothingIsWritten) {
  UnitInRun running(*this);
  host::UnitPtr& unit = running.unit;
  running.results.publish(lidarId, test_support::makeResult(lidarId, {1000}));
  const auto* records = static_cast<const Record*>(unit->getPortMemoryList().at(0));
  const auto setCount = [&](const std::vector<double>& values) {
    ovixio::OvixIOParameters parameters;
    for (double value : values) parameters.addValue(value);
    unit->getParameters() = parameters;
  };
  const auto expectRefused = [&](const std::function<void()>& call, const std::string& message) {
    const std::vector<Record> before(records, records + 3);
    try {
      call();
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(std::memcmp(records, before.data(), 3 * sizeof(Record)), 0) << "nothing written";
  };

  const struct {
    std::vector<double> values;
    const char* given;
  } refused[] = {
      {{1.0 * lidarId, 1000}, "1000"},
      {{1.0 * lidarId, 2}, "2"},
      {{1.0 * lidarId, 4294967299.5}, "4294967299.5"},  // low 32 bits 3, outside every count
      {{1.0 * lidarId, std::nan("")}, "nan"},
      {{1.0 * lidarId}, "missing"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.given);
    setCount(row.values);
    const std::string counts =
        std::string(": its record count is ") + row.given + " but its output port holds 3 records";
    expectRefused([&] { unit->start(); }, "Cannot start unit 'Lidar_1'" + counts);
    expectRefused([&] { unit->output(1); }, "Cannot step unit 'Lidar_1'" + counts);
    EXPECT_EQ(unit->getLastOutputTime(), -2);
  }

  // A count that truncates to the port's runs; raised after the start, the next step is refused.
  setCount({1.0 * lidarId, 3.7});
  unit->start();
  unit->output(1);
  EXPECT_EQ(records[2].Valid, 1);
  EXPECT_EQ(records[2].TargetID, 2u);
  setCount({1.0 * lidarId, 1000});
  expectRefused(
      [&] { unit->output(2); },
      "Cannot step unit 'Lidar_1': its record count is 1000 but its output port holds 3 records");
  EXPECT_EQ(unit->getLastOutputTime(), 1);
}

TEST_F(LidarUnitExportsTest, TerminatingACompareRunReportsTheRecordedStepsItDidNotReach) {
  test_support::TempDir directory;
  const std::string path = directory.file("lidar.txt");
  runSteps({host::TestData::Mode::kRecord, path});

  const replay::CompareTestReport shorter =
      runSteps({host::TestData::Mode::kCompare, path}, nullptr, 2);
  ASSERT_EQ(shorter.getMismatches().size(), 1u) << shorter.toString();
  EXPECT_EQ(shorter.getMismatches()[0].kind, replay::CompareTestReport::Kind::kStepNotRun);
  EXPECT_EQ(shorter.getMismatches()[0].timeStamp, 2);
}

TEST_F(LidarUnitExportsTest, UnitOutsideARunDoesNotStart) {
  host::UnitPtr unit = createUnit();
  try {
    unit->start();
    ADD_FAILURE() << "started outside a run";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "velorin_startFcn_parameters: the runtime instance of 'Lidar_1' is not part of "
                 "a run");
  }
}

TEST_F(LidarUnitExportsTest, FailedCreationIsACodeAndWritesNoUnit) {
  const struct {
    const char* name;
    std::function<void(pb::ScannerSensor&)> change;
    bool onCar;
    bool nullOut;
    int32_t code;
    const char* message;
  } rows[] = {
      {"handle of a world object", nullptr, true, false, ovix::kRuntimeError,
       "Cannot get object of 'ovix::pb_objects::WorldObject' as "
       "'lidar::pb_objects::LidarSensor'. std::bad_cast"},
      {"null out-parameter", nullptr, false, true, ovix::kInvalidArgument,
       "Output parameter unit is nullptr"},
      {"scan pattern without a scan cell size",
       [](pb::ScannerSensor& s) { s.set_scanpattern(pb::ScannerSensor::scanPatternUnknown); },
       false, false, ovix::kRuntimeError, "Cannot determine scan cell size for sensor: Lidar_1"},
      {"-1 objects: 4294967295 records",
       [](pb::ScannerSensor& s) { s.set_maxdetectableobjects(-1); }, false, false,
       ovix::kAllocationFailure, "std::bad_alloc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    pb::ScannerSensor saved = settings();
    if (row.change) row.change(settings());
    ovix::SimulationUnit* const sentinel = reinterpret_cast<ovix::SimulationUnit*>(0x1);
    ovix::SimulationUnit* unit = sentinel;
    EXPECT_EQ(plugin.velorin_lidarsensor_create_unit(row.onCar ? car : lidar,
                                                     row.nullOut ? nullptr : &unit),
              row.code);
    EXPECT_EQ(ovix::lastErrorMessage(), row.message);
    EXPECT_EQ(unit, sentinel);
    settings() = saved;
  }
  ovix::SimulationUnit* unit = nullptr;
  EXPECT_EQ(plugin.velorin_lidarsensor_create_unit(nullptr, &unit), ovix::kInvalidArgument);
  EXPECT_EQ(unit, nullptr);
}

TEST_F(LidarUnitExportsTest, PortOfZeroRecordsAndReleasedPort) {
  settings().set_maxdetectableobjects(0);
  host::UnitPtr unit = createUnit();
  EXPECT_EQ(unit->getParameters().getValue(1), 0);
  host::HostSimulation simulation;
  unit->attach(&simulation, 0);
  EXPECT_NE(unit->getPortMemory(0), nullptr) << "a block of its own, zero records long";

  plugin.velorin_lidar_get_configuration().freePorts(
      reinterpret_cast<ovix::SimulationUnit*>(unit.get()));
  EXPECT_EQ(unit->getPortMemory(0), nullptr);
  EXPECT_EQ(unit->getPortMemoryList().size(), 1u) << "the entry stays";
  plugin.velorin_lidar_get_configuration().freePorts(
      reinterpret_cast<ovix::SimulationUnit*>(unit.get()));
}

TEST_F(LidarUnitExportsTest, RecordCountIsTheWrapped32BitProduct) {
  settings().set_scanpattern(pb::ScannerSensor::scanPatternMatrix);
  settings().set_beamcounthorizontal(1 << 16);
  settings().set_beamcountvertical(1);
  settings().set_maxdetectableobjects((1 << 16) + 1);
  host::UnitPtr unit = createUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->getParameters().getValue(1), 1 << 16) << "(2^16 + 1) * 2^16 wraps to 2^16";
}

TEST_F(LidarUnitExportsTest, CreatePortsTakesTheCountFromParameterOne) {
  host::UnitPtr unit = createUnit();
  const auto createPorts = plugin.velorin_lidar_get_configuration().createPorts;
  const struct {
    double count;
    bool added;
  } rows[] = {
      {2.9, true},                     // truncated to 2
      {4294967298.0, true},            // the low 32 bits: 2
      {-1.5, false},                   // -1: 4294967295 records cannot be allocated
      {std::nan(""), false},           // refused
      {HUGE_VAL, false},               // refused
      {9223372036854775808.0, false},  // beyond the int64 range: refused
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    ovixio::OvixIOParameters parameters;
    parameters.addValue(lidarId);
    parameters.addValue(row.count);
    unit->getParameters() = parameters;
    const size_t before = unit->getPortMemoryList().size();
    createPorts(reinterpret_cast<ovix::SimulationUnit*>(unit.get()));
    EXPECT_EQ(unit->getPortMemoryList().size(), before + (row.added ? 1 : 0));
  }
  createPorts(nullptr);  // refused without a crash
  // The unit's free-ports function releases port 0 only; destroying the unit frees the blocks
  // appended after it as well, which a leak-checking build sees.
}

TEST_F(LidarUnitExportsTest, CreateFunctionOwnsTheHandlersAndReportsFailures) {
  const ModuleConfiguration lidarConfiguration = plugin.velorin_lidar_get_configuration();
  {
    HandlerTrace trace;
    auto* log = new TracedLogHandler(trace);
    auto* error = new TracedErrorHandler(trace);
    void* work1 = lidarConfiguration.create("Lidar_7", log, error, "start", "output");
    ASSERT_NE(work1, nullptr);
    const auto& instance = *static_cast<RuntimeInstance*>(work1);
    EXPECT_EQ(instance.logHandler, log);
    EXPECT_EQ(instance.errorHandler, error);
    EXPECT_EQ(instance.startSignature, "start");
    EXPECT_EQ(instance.outputSignature, "output");
    EXPECT_EQ(instance.ioUniqueName, "Lidar_7");
    EXPECT_EQ(trace.errorHandlersDestroyed, 0);
    host::disposeRuntimeInstance(work1);
    EXPECT_EQ(trace.errorHandlersDestroyed, 1);
    EXPECT_EQ(trace.logHandlersDestroyed, 1);
    EXPECT_TRUE(trace.log.getErrors().empty());
  }
  const struct {
    const char* name;
    const char* ioName;
    const char* start;
    const char* output;
    const char* message;
  } rows[] = {
      {"no name", nullptr, "s", "o", "Input parameter name is nullptr"},
      {"no start signature", "Lidar_1", nullptr, "o", "Input parameter startSignature is nullptr"},
      {"no output signature", "Lidar_1", "s", nullptr,
       "Input parameter outputSignature is nullptr"},
  };
  for (const auto& row : rows) {
    for (bool throwingHandler : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (throwingHandler ? ", throwing handler" : ""));
      HandlerTrace trace;
      EXPECT_EQ(lidarConfiguration.create(row.ioName, new TracedLogHandler(trace),
                                          new TracedErrorHandler(trace, throwingHandler), row.start,
                                          row.output),
                nullptr);
      EXPECT_EQ(trace.log.getErrors(), std::vector<std::string>{row.message});
      EXPECT_EQ(trace.errorHandlersDestroyed, 1);
      EXPECT_EQ(trace.errorsWhenDestroyed, 1u) << "reported before released";
      EXPECT_EQ(trace.logHandlersDestroyed, 1);
    }
  }
  EXPECT_EQ(lidarConfiguration.create(nullptr, nullptr, nullptr, "s", "o"), nullptr);
}

// The copy members the plug-in exports, called as a host's code would call them.
TEST_F(LidarUnitExportsTest, ExportedHandlerCopiesCarryTheDataAndAreBaseHandlers) {
  using ErrorCopy = void (*)(ErrorHandler*, const ErrorHandler&);
  using ErrorAssign = ErrorHandler& (*)(ErrorHandler*, const ErrorHandler&);
  using LogCopy = void (*)(LogHandler*, const LogHandler&);
  using LogAssign = LogHandler& (*)(LogHandler*, const LogHandler&);
  const auto copyError =
      reinterpret_cast<ErrorCopy>(test_support::pluginSymbol("_ZN12ErrorHandlerC1ERKS_"));
  const auto assignError =
      reinterpret_cast<ErrorAssign>(test_support::pluginSymbol("_ZN12ErrorHandleraSERKS_"));
  const auto copyLog =
      reinterpret_cast<LogCopy>(test_support::pluginSymbol("_ZN10LogHandlerC1ERKS_"));
  const auto assignLog =
      reinterpret_cast<LogAssign>(test_support::pluginSymbol("_ZN10LogHandleraSERKS_"));

  host::MessageLog log;
  HandlerTrace trace;
  {
    // The source overrides error; a copy reports as a plain ErrorHandler with the same data.
    TracedErrorHandler source(trace);
    ErrorHandler withTag(&log, nullptr, 7);
    withTag.error("first");
    alignas(ErrorHandler) unsigned char storage[sizeof(ErrorHandler)];
    copyError(reinterpret_cast<ErrorHandler*>(storage), withTag);
    auto* copy = std::launder(reinterpret_cast<ErrorHandler*>(storage));
    EXPECT_EQ(copy->getReportedCount(), 1u);
    copy->error("second");
    EXPECT_EQ(typeid(*copy), typeid(ErrorHandler));
    copy->~ErrorHandler();

    ErrorHandler target;
    EXPECT_EQ(&assignError(&target, withTag), &target);
    target.error("third");
    ErrorHandler& fromTraced = assignError(&target, source);
    fromTraced.error("fourth");  // lands in the traced source's log, through the base's error
  }
  ASSERT_EQ(log.getEntries().size(), 3u);
  EXPECT_EQ(log.getErrors(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(log.getEntries()[1].tag, 7);
  EXPECT_EQ(trace.log.getErrors(), std::vector<std::string>{"fourth"});

  LogHandler source(&log, nullptr, 3, LogHandlerLogLevel::kWarning);
  alignas(LogHandler) unsigned char storage[sizeof(LogHandler)];
  copyLog(reinterpret_cast<LogHandler*>(storage), source);
  auto* copy = std::launder(reinterpret_cast<LogHandler*>(storage));
  copy->write(LogHandlerLogLevel::kInfo, "unit", "dropped below the minimum level");
  copy->write(LogHandlerLogLevel::kWarning, "unit", "kept");
  copy->~LogHandler();
  LogHandler target;
  EXPECT_EQ(&assignLog(&target, source), &target);
  target.write(LogHandlerLogLevel::kError, "unit", "assigned");
  ASSERT_EQ(log.getEntries().size(), 5u);
  EXPECT_EQ(log.getEntries()[3].text, "kept");
  EXPECT_EQ(log.getEntries()[3].tag, 3);
  EXPECT_EQ(log.getEntries()[4].text, "assigned");

  // The tables themselves: offset to top 0, then the class's type information.
  for (const auto& [symbol, type] :
       {std::pair<const char*, const std::type_info*>{"_ZTV12ErrorHandler", &typeid(ErrorHandler)},
        {"_ZTV10LogHandler", &typeid(LogHandler)}}) {
    SCOPED_TRACE(symbol);
    const auto* table = static_cast<const void* const*>(test_support::pluginSymbol(symbol));
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(*static_cast<const std::type_info*>(table[1]), *type);
  }
}

}  // namespace
