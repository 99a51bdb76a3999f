#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovix/OvixIOParameters.h"
#include "velorin/ModuleConfiguration.h"
#include "velorin/SimulationUnit.h"

namespace ovix {

// One port of a unit.
struct PortConfiguration {
  std::string typeName;  // the port record's type name
  std::int32_t count;    // records in the port
  std::int32_t kind;     // kOutputPort or kInputPort
};

constexpr std::int32_t kOutputPort = 1;
constexpr std::int32_t kInputPort = 2;

// Type name of the detection records of an output port.
extern const char* const kDetectionRecordTypeName;  // "struct VELORIN_SCANNERSENSOR_MESSAGE"

// The unit object a host attaches, starts, steps and terminates. Its runtime instance is the
// host's: the unit hands it to the host runtime's unit callbacks and never frees it. The blocks
// of its port memory list are the unit's: allocated with calloc or malloc, released with free.
class SimulationUnit : public ISimulationUnit {
 public:
  SimulationUnit();
  // Calls the configuration's free-ports function, when set, with this unit, then frees every
  // block still in the port memory list (a create-ports function called twice leaves two; a
  // released block is null).
  ~SimulationUnit() override;
  SimulationUnit(const SimulationUnit&) = delete;
  SimulationUnit& operator=(const SimulationUnit&) = delete;

  std::int32_t getIndex() const override;
  std::int64_t getLastOutputTime() const override;
  const std::string& getName() const override;
  void* getPortMemory(std::size_t port) override;
  std::int32_t getOrder() const override;
  void* getRuntimeInstance() const override;
  ovixio::OvixIOParameters& getParameters() override;
  std::vector<void*>& getPortMemoryList() override;
  void attach(ISimulation* simulation, std::int32_t index) override;
  // start and output first check every port sized by a parameter (addOutputPort with a count
  // parameter): while that parameter, truncated toward zero, is not the port's record count,
  // they throw std::runtime_error naming the unit and both counts and do nothing else, since
  // the IO takes its record count from the parameters and writes that many records.
  void start() override;
  void output(std::int64_t time) override;
  void terminate() override;

  // Stores the instance (a RuntimeInstance or null); the name becomes its IO's unique name, or
  // empty for null.
  void setRuntimeInstance(void* instance);
  // Appends a zero-filled block of `count` detection records and its port configuration
  // {kDetectionRecordTypeName, count, kOutputPort}. A block that cannot be allocated throws
  // std::bad_alloc and leaves the unit unchanged.
  void addOutputPort(std::uint32_t count);
  // addOutputPort for a count that value `countParameter` of the parameters gave; start and
  // output refuse to run once that value no longer gives `count`.
  void addOutputPort(std::uint32_t count, std::size_t countParameter);
  // Releases block `index` and leaves null in its place; an index without a block does nothing.
  void freePortMemory(std::uint32_t index);

  void setFreePorts(velorin_ports_fcn freePorts);
  void setOrder(std::int32_t order);
  const std::vector<PortConfiguration>& getPortConfigurations() const;
  // For a port whose block the caller appends to the port memory list itself (an input port).
  std::vector<PortConfiguration>& getPortConfigurations();

 private:
  // A port whose record count came from a parameter.
  struct SizedPort {
    std::size_t parameter;  // index in parameters
    std::uint32_t count;    // records in the port's block
  };
  // Throws, for `action` ("start", "step"), when a sized port's parameter no longer gives its
  // count.
  void requireSizedPortCounts(const char* action) const;

  ISimulation* simulation = nullptr;
  std::int64_t lastOutputTime = -2;
  std::int32_t index = 0;
  std::string name;
  void* runtimeInstance = nullptr;
  ovixio::OvixIOParameters parameters;
  std::vector<PortConfiguration> portConfigurations;
  std::vector<void*> portMemory;
  velorin_ports_fcn freePorts = nullptr;
  std::int32_t order = 99999;
  std::vector<SizedPort> sizedPorts;
};

// Builds a unit from a configuration: its create function (without handlers) gives the runtime
// instance, named `name`, with the start signature "void velorin_startFcn(void ** work1, " +
// parameterSpec + ")" and the output signature "void velorin_outputFcn(void ** work1, " +
// portSpec + ")" (just "void velorin_startFcn(void ** work1)" and so on when the text is
// empty); the unit takes the parameters, gets its ports from the configuration's createPorts
// and keeps its freePorts and order. A create function that gives no instance is a
// std::runtime_error naming `name`. On any failure nothing is left behind: a unit built so far
// is destroyed and an instance created for it is disposed of.
std::unique_ptr<SimulationUnit> createSimulationUnit(const std::string& name,
                                                     const ModuleConfiguration& configuration,
                                                     ovixio::OvixIOParameters parameters);

// The two signatures createSimulationUnit hands to a create function.
std::string startSignature(const ModuleConfiguration& configuration);
std::string outputSignature(const ModuleConfiguration& configuration);

}  // namespace ovix
