/*
 * Builds a unit around a runtime instance and keeps a port's configuration and its memory block at
 * the same index of two lists. createSimulationUnit checks the configuration, obtains the
 * instance, lets createPorts fill the lists and then collects the failure that createPorts could
 * not report. start hands the parameters to the host runtime's callbacks and output hands over the
 * block list, both after checking that parameter-sized ports still fit. The unit owns the blocks,
 * while the instance passes to whoever receives the unit.
 */
#include "interface/SimulationUnit.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include "host/UnitCallbacks.h"
#include "interface/PortFunctions.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorMessage.h"

namespace ovix {

const char* const kDetectionRecordTypeName = "struct VELORIN_SCANNERSENSOR_MESSAGE";

SimulationUnit::SimulationUnit() = default;

SimulationUnit::~SimulationUnit() {
  // Runs while the list still holds its blocks; freePortMemory nulls the entries it releases, so
  // the loop below cannot free one twice.
  if (freePorts != nullptr) freePorts(this);
  for (void* block : portMemory) {
    if (block != nullptr) std::free(block);
  }
}

std::int32_t SimulationUnit::getIndex() const { return index; }

std::int64_t SimulationUnit::getLastOutputTime() const { return lastOutputTime; }

const std::string& SimulationUnit::getName() const { return name; }

void* SimulationUnit::getPortMemory(std::size_t port) {
  if (simulation == nullptr) {
    throw std::runtime_error("Not attached to simulation. Cannot get port memory for unit: " +
                             name);
  }
  if (port >= portConfigurations.size()) {
    throw std::runtime_error("No port configuration for port: " + std::to_string(port) +
                             ". Cannot get port memory for unit: " + name);
  }
  switch (portConfigurations[port].kind) {
    case kOutputPort:
      simulation->outputPortAccessed(this);
      break;
    case kInputPort:
      simulation->inputPortAccessed(this);
      break;
    default:
      break;
  }
  // A configuration can stand without a block, as the two lists can be filled separately through
  // their mutable getters, so the index is checked again here.
  return port < portMemory.size() ? portMemory[port] : nullptr;
}

std::int32_t SimulationUnit::getOrder() const { return order; }

void* SimulationUnit::getRuntimeInstance() const { return runtimeInstance; }

ovixio::OvixIOParameters& SimulationUnit::getParameters() { return parameters; }

std::vector<void*>& SimulationUnit::getPortMemoryList() { return portMemory; }

void SimulationUnit::attach(ISimulation* simulation_, std::int32_t index_) {
  if (simulation != nullptr) {
    throw std::runtime_error("SimulationUnit is already attached to a simulation");
  }
  simulation = simulation_;
  index = index_;
}

void SimulationUnit::start() {
  requireSizedPortCounts("start");
  // Put back before the callback, so a restarted unit does not show the time of its previous run.
  lastOutputTime = -2;
  void* instance = runtimeInstance;
  velorin_startFcn_parameters(&instance, &parameters);
}

void SimulationUnit::output(std::int64_t time) {
  requireSizedPortCounts("step");
  // The callback gets the address of a local copy, so replacing the pointer there leaves
  // runtimeInstance as it was.
  void* instance = runtimeInstance;
  velorin_outputFcn_ports(&instance, &portMemory);
  // Reached only when the callback returns; a step that throws leaves the earlier time.
  lastOutputTime = time;
}

void SimulationUnit::terminate() {
  void* instance = runtimeInstance;
  velorin_terminateFcn(&instance);
}

void SimulationUnit::setRuntimeInstance(void* instance) {
  // The name is copied first: if that runs out of memory, the old instance and name both stay.
  name =
      instance == nullptr ? std::string() : static_cast<RuntimeInstance*>(instance)->ioUniqueName;
  runtimeInstance = instance;
}

void SimulationUnit::addOutputPort(std::uint32_t count) {
  // Room first, so that nothing can fail once the block exists.
  portMemory.reserve(portMemory.size() + 1);
  portConfigurations.reserve(portConfigurations.size() + 1);
  PortConfiguration configuration{kDetectionRecordTypeName, static_cast<std::int32_t>(count),
                                  kOutputPort};
  // calloc checks count * record size for overflow; a count of 0 still gets a block of its own.
  void* block = std::calloc(count == 0 ? 1 : count, sizeof(VELORIN_SCANNERSENSOR_MESSAGE));
  if (block == nullptr) throw std::bad_alloc();
  portMemory.push_back(block);
  portConfigurations.push_back(std::move(configuration));
}

void SimulationUnit::addOutputPort(std::uint32_t count, std::size_t countParameter) {
  // Reserved before the port is made, so recording it cannot fail afterwards and leave a port that
  // start and output do not check.
  sizedPorts.reserve(sizedPorts.size() + 1);
  addOutputPort(count);
  sizedPorts.push_back({countParameter, count});
}

void SimulationUnit::requireSizedPortCounts(const char* action) const {
  for (const SizedPort& port : sizedPorts) {
    std::string given = "missing";
    if (port.parameter < parameters.getSize()) {
      const double value = parameters.getValue(port.parameter);
      // With a count of 3, a parameter of 3.7 truncates to 3 and passes, while 4.0 goes on to the
      // throw.
      if (std::trunc(value) == port.count) continue;  // NaN never matches
      // The shortest text that reads back as the same double takes at most 24 characters, so 32
      // suffice.
      char text[32];
      given.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    throw std::runtime_error(std::string("Cannot ") + action + " unit '" + name +
                             "': its record count is " + given + " but its output port holds " +
                             std::to_string(port.count) + " records");
  }
}

void SimulationUnit::freePortMemory(std::uint32_t index_) {
  if (index_ >= portMemory.size()) return;
  std::free(portMemory[index_]);
  portMemory[index_] = nullptr;
}

void SimulationUnit::setFreePorts(velorin_ports_fcn freePorts_) { freePorts = freePorts_; }

void SimulationUnit::setOrder(std::int32_t order_) { order = order_; }

const std::vector<PortConfiguration>& SimulationUnit::getPortConfigurations() const {
  return portConfigurations;
}

std::vector<PortConfiguration>& SimulationUnit::getPortConfigurations() {
  return portConfigurations;
}

namespace {

// For "velorin_startFcn" and "double p1, double p2" this gives "void velorin_startFcn(void **
// work1, double p1, double p2)"; a null spec counts as empty.
std::string signature(const char* function, const char* spec) {
  std::string text = std::string("void ") + function + "(void ** work1";
  if (spec != nullptr && *spec != '\0') text.append(", ").append(spec);
  return text.append(")");
}

}  // namespace

std::string startSignature(const ModuleConfiguration& configuration) {
  return signature("velorin_startFcn", configuration.parameterSpec);
}

std::string outputSignature(const ModuleConfiguration& configuration) {
  return signature("velorin_outputFcn", configuration.portSpec);
}

std::unique_ptr<SimulationUnit> createSimulationUnit(const std::string& name,
                                                     const ModuleConfiguration& configuration,
                                                     ovixio::OvixIOParameters parameters) {
  if (configuration.create == nullptr || configuration.createPorts == nullptr) {
    throw std::invalid_argument("Configuration of unit " + name + " has no create functions");
  }
  const std::string start = startSignature(configuration);
  const std::string output = outputSignature(configuration);
  void* instance =
      configuration.create(name.c_str(), nullptr, nullptr, start.c_str(), output.c_str());
  if (instance == nullptr) {
    throw std::runtime_error("Cannot create the runtime instance of unit: " + name);
  }
  // The instance is the caller's only once the unit is handed over.
  std::unique_ptr<RuntimeInstance> pending(static_cast<RuntimeInstance*>(instance));
  auto unit = std::make_unique<SimulationUnit>();
  unit->setRuntimeInstance(instance);
  unit->getParameters() = std::move(parameters);
  // Empties this thread's slot, so a failure left by an earlier port function, such as one run by
  // a unit's destructor, is not taken for one of createPorts.
  takePortFailure();
  configuration.createPorts(unit.get());
  unit->setFreePorts(configuration.freePorts);  // ports made before a failure go with the unit
  // A rethrow destroys the unit first and the instance after it, in reverse order of declaration.
  if (std::exception_ptr failure = takePortFailure()) std::rethrow_exception(failure);
  unit->setOrder(configuration.order);
  pending.release();
  return unit;
}

}  // namespace ovix
