#pragma once

#include <exception>

#include "interface/SimulationUnit.h"

namespace ovix {

// Runs the work of an exported port function (a configuration's createPorts or freePorts),
// which has no way to report: instead of escaping, a failure (a null unit included) is kept
// for this thread's next takePortFailure, and the unit stays as the work left it.
void runPortFunction(velorin_simulation_unit_t* unit, void (*work)(SimulationUnit& unit)) noexcept;

// The failure the last port function run on this thread kept, or null; clears it.
std::exception_ptr takePortFailure() noexcept;

}  // namespace ovix
