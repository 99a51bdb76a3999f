/*
 * Checks what a unit hands to its callbacks and forwards the call to the instance's IO, for a
 * start by way of the run the instance belongs to. Failures leave as exceptions, even from the
 * extern "C" functions. An instance has to be added to a run before its start callback, and the
 * disposal helpers take it out again before deleting it.
 */
#include "host/UnitCallbacks.h"

#include <stdexcept>
#include <string>

#include "host/RunContext.h"
#include "ovix/IOvixIO.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/SimulationUnit.h"

namespace {

RuntimeInstance& requireInstance(void** work1, const char* callback) {
  // The address is tested before the value, so a null work1 is never dereferenced.
  if (work1 == nullptr || *work1 == nullptr) {
    throw std::runtime_error(std::string(callback) +
                             ": no runtime instance (the unit's create function failed)");
  }
  auto& instance = *static_cast<RuntimeInstance*>(*work1);
  if (instance.io == nullptr) {
    throw std::runtime_error(std::string(callback) + ": the runtime instance of '" +
                             instance.ioUniqueName + "' has no IO");
  }
  return instance;
}

template <class T>
const T& requireArgument(const T* argument, const char* callback, const char* name) {
  if (argument == nullptr) {
    throw std::invalid_argument(std::string(callback) + ": no " + name + " given");
  }
  return *argument;
}

}  // namespace

extern "C" {

void velorin_startFcn_parameters(void** work1, const ovixio::OvixIOParameters* parameters) {
  const char* const callback = "velorin_startFcn_parameters";
  RuntimeInstance& instance = requireInstance(work1, callback);
  const auto& values = requireArgument(parameters, callback, "parameters");
  // This address equals *work1, the key under which addInstance registered the instance.
  host::RunContext* run = host::RunContext::find(&instance);
  if (run == nullptr) {
    throw std::runtime_error(std::string(callback) + ": the runtime instance of '" +
                             instance.ioUniqueName + "' is not part of a run");
  }
  run->start(instance, values);
}

void velorin_outputFcn_ports(void** work1, const std::vector<void*>* ports) {
  const char* const callback = "velorin_outputFcn_ports";
  RuntimeInstance& instance = requireInstance(work1, callback);
  // Only a null list is refused; an empty one is passed on to the IO.
  instance.io->update(requireArgument(ports, callback, "port memory list"));
}

void velorin_terminateFcn(void** work1) {
  requireInstance(work1, "velorin_terminateFcn").io->finalize();
}

}  // extern "C"

namespace host {

void disposeRuntimeInstance(void* work1) {
  if (work1 == nullptr) return;
  // Must precede the delete: remove detaches the instance's IO, and a registry entry left behind
  // would hold a dangling address.
  RunContext::remove(work1);
  delete static_cast<RuntimeInstance*>(work1);
}

void destroyUnit(ovix::ISimulationUnit* unit) {
  if (unit == nullptr) return;
  // Fetched first because the unit cannot be asked once deleted. The instance goes last, as the
  // unit may use it until then.
  void* instance = unit->getRuntimeInstance();
  delete unit;
  disposeRuntimeInstance(instance);
}

}  // namespace host
