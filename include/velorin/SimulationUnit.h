#pragma once

// The two sides of a run-time unit: the unit object a host drives
// (ovix::ISimulationUnit, implemented by the plug-in) and the host's simulation
// a unit is attached to (ISimulation). C++ only; the order of the virtual
// operations is the order of the virtual tables that host and plug-in share,
// so it must not change. Slot numbers below count a destructor as one slot.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ISimulation;

namespace ovixio {
class OvixIOParameters;
}

namespace ovix {

class SimulationUnit;

class ISimulationUnit {
 public:
  // Slot 0. Frees the unit's port memory, every block of getPortMemoryList; the runtime
  // instance is left to the host.
  virtual ~ISimulationUnit() = default;
  // Slot 1: the index given at attach (0 before).
  virtual std::int32_t getIndex() const = 0;
  // Slot 2: the time of the last successful output; -2 before the first and after start.
  virtual std::int64_t getLastOutputTime() const = 0;
  // Slot 3: the unit's name, the unique name of its IO.
  virtual const std::string& getName() const = 0;
  // Slot 4: the memory block of a configured port (null once released), after telling the
  // simulation that the port was accessed. Throws std::runtime_error when the unit is not
  // attached or `port` has no port configuration.
  virtual void* getPortMemory(std::size_t port) = 0;
  // Slot 5: the order of the configuration the unit was built from (99999 without one).
  virtual std::int32_t getOrder() const = 0;
  // Slot 6: the runtime instance (the host's work1); null when the unit has none.
  virtual void* getRuntimeInstance() const = 0;
  // Slot 7: the values the unit hands to its IO at start.
  virtual ovixio::OvixIOParameters& getParameters() = 0;
  // Slot 8: one memory block per port, in port order.
  virtual std::vector<void*>& getPortMemoryList() = 0;
  // Slot 9: accepted once; a second attach while a simulation is stored throws
  // std::runtime_error.
  virtual void attach(ISimulation* simulation, std::int32_t index) = 0;
  // Slot 10: brings the IO to its run-time state through the host runtime. A unit whose
  // parameters no longer give the record count of its port refuses (std::runtime_error).
  virtual void start() = 0;
  // Slot 11: one step through the host runtime; `time` becomes the last output time only when
  // the step succeeds. Refused as start is.
  virtual void output(std::int64_t time) = 0;
  // Slot 12: ends the run of the IO through the host runtime.
  virtual void terminate() = 0;
};

// A unit the plug-in hands out as ovix::SimulationUnit seen through its interface:
// ISimulationUnit is the class's only base and starts the object.
inline ISimulationUnit* unitInterface(SimulationUnit* unit) {
  return reinterpret_cast<ISimulationUnit*>(unit);
}

}  // namespace ovix

// The host's simulation a unit is attached to. Slots 1 and 2 are the host's own; a unit calls
// only slots 3 and 4, when its port memory is fetched.
class ISimulation {
 public:
  virtual ~ISimulation() = default;          // slot 0
  virtual std::int64_t getTime() const = 0;  // slot 1: time of the current step
  virtual double getSampleTime() const = 0;  // slot 2: seconds between two steps
  virtual void outputPortAccessed(ovix::ISimulationUnit* unit) = 0;  // slot 3
  virtual void inputPortAccessed(ovix::ISimulationUnit* unit) = 0;   // slot 4
};
