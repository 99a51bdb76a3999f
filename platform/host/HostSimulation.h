#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "objectmodel/Api.h"
#include "velorin/SimulationUnit.h"

namespace host {

// The host's simulation object that units are attached to. It keeps the step time and counts,
// per unit, how often the unit's output and input port memory was fetched.
class OVIX_API HostSimulation : public ISimulation {
 public:
  explicit HostSimulation(double sampleTime = 0.1);
  ~HostSimulation() override;

  std::int64_t getTime() const override;
  double getSampleTime() const override;
  void outputPortAccessed(ovix::ISimulationUnit* unit) override;
  void inputPortAccessed(ovix::ISimulationUnit* unit) override;

  void setTime(std::int64_t time);
  // Fetches counted for `unit` so far.
  std::size_t getOutputPortAccesses(const ovix::ISimulationUnit* unit) const;
  std::size_t getInputPortAccesses(const ovix::ISimulationUnit* unit) const;

 private:
  struct Accesses {
    std::size_t output = 0;
    std::size_t input = 0;
  };
  std::int64_t time_ = 0;
  double sampleTime_;
  std::map<const ovix::ISimulationUnit*, Accesses> accesses_;
};

}  // namespace host
