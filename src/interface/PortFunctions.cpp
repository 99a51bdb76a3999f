/*
 * Keeps what port work throws in one slot per thread until takePortFailure collects it; a
 * successful run leaves an older failure there, so createSimulationUnit empties the slot first.
 */
#include "interface/PortFunctions.h"

#include <stdexcept>

namespace ovix {

namespace {

thread_local std::exception_ptr pendingFailure;

}  // namespace

void runPortFunction(velorin_simulation_unit_t* unit, void (*work)(SimulationUnit& unit)) noexcept {
  try {
    if (unit == nullptr) throw std::invalid_argument("Input parameter unit is nullptr");
    work(*unit);
  } catch (...) {
    pendingFailure = std::current_exception();
  }
}

std::exception_ptr takePortFailure() noexcept {
  std::exception_ptr failure = pendingFailure;
  pendingFailure = nullptr;
  return failure;
}

}  // namespace ovix
