#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ovix/OvixIOParameters.h"

namespace ovixio {

class OvixIO;

// What the host runtime drives of a unit's IO object. The order of the operations is the
// order of the virtual table that the host shares with the plug-in; do not reorder.
class IOvixIO {
 public:
  // Order in which the host steps the IOs of one step: lower values first, so that inputs
  // (0) are applied before outputs (30) are produced.
  using Priority = std::int32_t;

  virtual ~IOvixIO();

  virtual Priority getPriority() const = 0;
  // One step. `ports` holds one memory block per port of the unit, in port order.
  virtual void update(const std::vector<void*>& ports) = 0;
  // Brings the IO to its run-time state with the unit's parameters; `dataProviderGroupName`
  // names the data-provider group the host runs the IO in (empty: keep the current one).
  virtual void initializeRuntime(const OvixIOParameters& parameters,
                                 const std::string& dataProviderGroupName) = 0;
  virtual std::string getClassName() const = 0;
  virtual std::string getUniqueName() const = 0;
  // The run ends; no update follows.
  virtual void finalize() = 0;
  // Appends the IO's state for a host snapshot to `state`.
  virtual void serialize(std::string& state) = 0;
  // Seconds between two steps.
  virtual void setSampleTime(double sampleTime) = 0;
  // The IO that does the work: the object itself, or the IO a decorator wraps.
  virtual OvixIO& getDecoratedObject() = 0;
  virtual std::string getDataProviderGroupName() const = 0;
  virtual void setDataProviderGroupName(std::string name) = 0;
};

}  // namespace ovixio
