#pragma once

#include <memory>
#include <vector>

#include "objectmodel/Api.h"

namespace ovixio {
class OvixIOParameters;
}

namespace ovix {
class ISimulationUnit;
}

// The host runtime's unit callbacks, which a unit calls with the address of (a copy of) its
// runtime instance, a RuntimeInstance (velorin/RuntimeInstance.h). They never store through
// that address. Failures are thrown as standard exceptions and reach the caller of the unit's
// operation: a null address or a null instance (a unit whose create function failed) is a
// std::runtime_error naming the callback.
extern "C" {

// Brings the instance's IO to its run-time state, in the run the instance was added to
// (host::RunContext): hands the IO the run's data provider, initialises its runtime with the
// unit's parameters and the run's data-provider group (the IO registers its data interfaces
// here), then sets up the instance's test data (record, compare or replay) when the run asks
// for it. An instance that is part of no run is refused.
OVIX_API void velorin_startFcn_parameters(void** work1, const ovixio::OvixIOParameters* parameters);

// One step: the update of the instance's IO, through its replay decorator, with the unit's
// port memory list.
OVIX_API void velorin_outputFcn_ports(void** work1, const std::vector<void*>* ports);

// Ends the instance's run: the IO's finalize, which also completes a recorded test-data file or
// reports what a compare run did not reach.
OVIX_API void velorin_terminateFcn(void** work1);
}

namespace host {

// Disposes of a runtime instance the host was given (null does nothing): takes it out of its
// run and deletes it, which releases its IO and handlers. Destroy the units that use it first.
OVIX_API void disposeRuntimeInstance(void* work1);

// Destroys a unit (which frees its port memory), then disposes of its runtime instance; null
// does nothing.
OVIX_API void destroyUnit(ovix::ISimulationUnit* unit);

struct UnitDeleter {
  void operator()(ovix::ISimulationUnit* unit) const { destroyUnit(unit); }
};
// A unit the host owns together with its runtime instance.
using UnitPtr = std::unique_ptr<ovix::ISimulationUnit, UnitDeleter>;

}  // namespace host
