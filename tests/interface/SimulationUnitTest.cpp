// The unit object and the create and port machinery behind the exports, with configurations
// made up by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostSimulation.h"
#include "host/UnitCallbacks.h"
#include "interface/PortFunctions.h"
#include "interface/RuntimeInstanceFactory.h"
#include "interface/SimulationUnit.h"
#include "lidar/LidarSensorOutput.h"
#include "scannersensor/ScannerSensorReplay.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorTA.h"

namespace {

// What the made-up configuration's functions saw; one test at a time uses it.
struct Calls {
  // Held as strings, since the arguments arrive as plain pointers and are compared only after the
  // factory has returned.
  std::string name;
  std::string startSignature;
  std::string outputSignature;
  // Makes fakeCreate return null after it has recorded its arguments and before it counts an
  // instance.
  bool createFails = false;
  bool portsFail = false;
  int instancesCreated = 0;
  // Counts calls of fakeFreePorts, not blocks released.
  int portsFreed = 0;
};
Calls calls;

// Stands in for a module's create function: it records what it was given, then builds a real
// runtime instance whose IO is a scanner replay wrapping a LidarSensorOutput.
void* fakeCreate(const char* name, LogHandler* log, ErrorHandler* error, const char* start,
                 const char* output) {
  calls.name = name;
  calls.startSignature = start;
  calls.outputSignature = output;
  if (calls.createFails) return nullptr;
  ++calls.instancesCreated;
  return ovix::createRuntimeInstance(name, log, error, start, output, [](const std::string& io) {
    return std::unique_ptr<ovixio::IOvixIO>(
        std::make_unique<replay::ScannerSensorReplay>(std::make_unique<LidarSensorOutput>(io)));
  });
}

void fakeCreatePorts(ovix::SimulationUnit* unit) {
  // An exception from the body does not leave this function. runPortFunction keeps it until
  // takePortFailure fetches it, which is how the length_error below gets back to the factory's
  // caller.
  ovix::runPortFunction(unit, [](ovix::SimulationUnit& target) {
    // The port is added before the throw, so a failing run leaves one block that has to be
    // released again.
    target.addOutputPort(2);
    if (calls.portsFail) throw std::length_error("ports fail");
  });
}

void fakeFreePorts(ovix::SimulationUnit* unit) {
  ++calls.portsFreed;
  // Index 0 is enough because fakeCreatePorts adds a single port.
  unit->freePortMemory(0);
}

// The final 5 is the order that getOrder reports for a unit made from this configuration.
ModuleConfiguration configuration(const char* parameterSpec, const char* portSpec) {
  return {"Fake",        "LidarSensorOutput", fakeCreate, fakeCreatePorts,
          fakeFreePorts, parameterSpec,       portSpec,   5};
}

// Units go back through host::destroyUnit, a path that reaches the configuration's free function.
// The portsFreed count depends on it.
struct UnitDisposer {
  void operator()(ovix::SimulationUnit* unit) const { host::destroyUnit(unit); }
};
using Unit = std::unique_ptr<ovix::SimulationUnit, UnitDisposer>;

class SimulationUnitTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so a count or a failure flag set by one test
  // does not reach the next.
  SimulationUnitTest() { calls = Calls(); }

  Unit create(const ModuleConfiguration& config) {
    ovixio::OvixIOParameters parameters;
    parameters.addValue(7);
    parameters.addValue(2);
    // Moves ownership from the factory's pointer to Unit, so UnitDisposer does the cleanup. If the
    // factory throws, no Unit exists and the cleanup is up to the factory.
    return Unit(ovix::createSimulationUnit("Lidar_9", config, std::move(parameters)).release());
  }
};

// The parameter spec goes into the start signature and the port spec into the output signature,
// each behind the fixed work1 argument. The separating comma comes only with a spec.
TEST_F(SimulationUnitTest, SignaturesCarryTheSpecsUnlessEmpty) {
  const struct {
    const char* parameterSpec;
    const char* portSpec;
    const char* start;
    const char* output;
  } rows[] = {
      {"double p1, double p2", "VELORIN_SCANNERSENSOR_MESSAGE y1[p2]",
       "void velorin_startFcn(void ** work1, double p1, double p2)",
       "void velorin_outputFcn(void ** work1, VELORIN_SCANNERSENSOR_MESSAGE y1[p2])"},
      {"", "", "void velorin_startFcn(void ** work1)", "void velorin_outputFcn(void ** work1)"},
      {"double p1", "", "void velorin_startFcn(void ** work1, double p1)",
       "void velorin_outputFcn(void ** work1)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.start);
    Unit unit = create(configuration(row.parameterSpec, row.portSpec));
    EXPECT_EQ(calls.name, "Lidar_9");
    EXPECT_EQ(calls.startSignature, row.start);
    EXPECT_EQ(calls.outputSignature, row.output);
  }
}

TEST_F(SimulationUnitTest, FactoryCopiesTheConfigurationIntoTheUnit) {
  ovix::SimulationUnit bare;
  EXPECT_EQ(bare.getOrder(), 99999);
  EXPECT_EQ(bare.getLastOutputTime(), -2);
  EXPECT_EQ(bare.getName(), "");
  EXPECT_EQ(bare.getRuntimeInstance(), nullptr);

  Unit unit = create(configuration("p", "q"));
  EXPECT_EQ(unit->getOrder(), 5);
  EXPECT_EQ(unit->getName(), "Lidar_9");
  EXPECT_EQ(unit->getParameters().getValue(0), 7);
  // Must hold before element 0 is referenced below.
  ASSERT_EQ(unit->getPortConfigurations().size(), 1u);
  const ovix::PortConfiguration& port = unit->getPortConfigurations()[0];
  EXPECT_EQ(port.typeName, "struct VELORIN_SCANNERSENSOR_MESSAGE");
  EXPECT_EQ(port.count, 2);
  EXPECT_EQ(port.kind, ovix::kOutputPort);
  // Runs the disposer now instead of at the end of the test, so the count can be checked. The
  // reference port dangles from here on.
  unit.reset();
  EXPECT_EQ(calls.portsFreed, 1) << "destroying the unit frees its ports";
}

TEST_F(SimulationUnitTest, FailedCreationLeavesNothingBehind) {
  calls.createFails = true;
  try {
    create(configuration("p", "q"));
    ADD_FAILURE() << "unit without runtime instance";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot create the runtime instance of unit: Lidar_9");
  }
  // The failure came before the port step, so there was nothing to free.
  EXPECT_EQ(calls.portsFreed, 0);

  // Ports that fail: the error comes through; the block made so far and the instance go.
  calls = Calls();
  calls.portsFail = true;
  EXPECT_THROW(create(configuration("p", "q")), std::length_error);
  EXPECT_EQ(calls.instancesCreated, 1);
  // The free function runs although creating the ports failed, because the first port had already
  // been added.
  EXPECT_EQ(calls.portsFreed, 1);
  EXPECT_EQ(ovix::takePortFailure(), nullptr) << "the failure was taken";
}

// The body does nothing, so the stored invalid_argument comes from the null unit itself. Taking a
// failure also clears it: the second call returns null.
TEST_F(SimulationUnitTest, PortFunctionsKeepFailuresInsteadOfThrowing) {
  ovix::runPortFunction(nullptr, [](ovix::SimulationUnit&) {});
  std::exception_ptr failure = ovix::takePortFailure();
  ASSERT_NE(failure, nullptr);
  EXPECT_THROW(std::rethrow_exception(failure), std::invalid_argument);
  EXPECT_EQ(ovix::takePortFailure(), nullptr);
}

TEST_F(SimulationUnitTest, PortBlocksAndTheirRelease) {
  ovix::SimulationUnit unit;
  unit.addOutputPort(0);
  unit.addOutputPort(3);
  ASSERT_EQ(unit.getPortMemoryList().size(), 2u);
  // A port of zero elements still gets a block, so a null entry can stand for a released one.
  EXPECT_NE(unit.getPortMemoryList()[0], nullptr);
  EXPECT_EQ(unit.getPortConfigurations()[0].count, 0);
  // The largest 32-bit count asks for more memory than can be had. Both lists must keep their two
  // entries, because configurations and blocks are matched by index.
  EXPECT_THROW(unit.addOutputPort(4294967295u), std::bad_alloc);
  EXPECT_EQ(unit.getPortMemoryList().size(), 2u) << "a failed port adds nothing";
  EXPECT_EQ(unit.getPortConfigurations().size(), 2u);

  // There is no port 7; the call is ignored.
  unit.freePortMemory(7);
  unit.freePortMemory(1);
  // Releasing clears the entry but does not erase it, so the other ports keep their indexes.
  EXPECT_EQ(unit.getPortMemoryList()[1], nullptr);
  host::HostSimulation simulation;
  // Needed before getPortMemory, which throws on a detached unit.
  unit.attach(&simulation, 0);
  EXPECT_EQ(unit.getPortMemory(1), nullptr);
  // A configuration without a block at its index reads as null as well.
  unit.getPortMemoryList().pop_back();
  EXPECT_EQ(unit.getPortMemory(1), nullptr);
  unit.freePortMemory(0);
}

TEST_F(SimulationUnitTest, PortMemoryTellsTheSimulationWhichSideWasFetched) {
  RuntimeInstance instance;
  instance.ioUniqueName = "Lidar_9";
  ovix::SimulationUnit unit;
  unit.setRuntimeInstance(&instance);
  unit.addOutputPort(1);
  unit.getPortConfigurations().push_back({"struct VELORIN_SCANNERSENSOR_TA", 1, ovix::kInputPort});
  // Kind 7 is neither input nor output, and no block is added for this entry, so index 2 has a
  // configuration only.
  unit.getPortConfigurations().push_back({"other", 1, 7});
  void* const input = std::calloc(1, sizeof(VELORIN_SCANNERSENSOR_TA));  // the unit frees it
  unit.getPortMemoryList().push_back(input);

  // Detached, every port is refused as such, also one without a configuration.
  for (size_t port : {0, 5}) {
    SCOPED_TRACE(port);
    try {
      unit.getPortMemory(port);
      ADD_FAILURE() << "port memory of a detached unit";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(),
                   "Not attached to simulation. Cannot get port memory for unit: Lidar_9");
    }
  }

  host::HostSimulation simulation;
  unit.attach(&simulation, 0);
  // The counts add up over the rows, so their order matters: port 0 brings outputs to 1, port 1
  // brings inputs to 1, and port 2 changes neither.
  const struct {
    size_t port;
    void* block;
    size_t outputs;
    size_t inputs;
  } rows[] = {
      {0, unit.getPortMemoryList()[0], 1, 0},
      {1, input, 1, 1},
      {2, nullptr, 1, 1},  // another kind tells nothing; no block at its index
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.port);
    EXPECT_EQ(unit.getPortMemory(row.port), row.block);
    EXPECT_EQ(simulation.getOutputPortAccesses(ovix::unitInterface(&unit)), row.outputs);
    EXPECT_EQ(simulation.getInputPortAccesses(ovix::unitInterface(&unit)), row.inputs);
  }
}

// A null simulation still stores the index but does not count as attached, so the next attach
// succeeds. Once a real simulation is set, a further attach throws.
TEST_F(SimulationUnitTest, AttachingNoSimulationLeavesTheUnitAttachable) {
  ovix::SimulationUnit unit;
  unit.attach(nullptr, 3);
  EXPECT_EQ(unit.getIndex(), 3);
  host::HostSimulation simulation;
  unit.attach(&simulation, 4);
  EXPECT_EQ(unit.getIndex(), 4);
  EXPECT_THROW(unit.attach(&simulation, 5), std::runtime_error);
}

}  // namespace
