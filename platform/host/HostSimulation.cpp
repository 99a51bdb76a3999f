#include "host/HostSimulation.h"

namespace host {

HostSimulation::HostSimulation(double sampleTime) : sampleTime_(sampleTime) {}

HostSimulation::~HostSimulation() = default;

std::int64_t HostSimulation::getTime() const { return time_; }

double HostSimulation::getSampleTime() const { return sampleTime_; }

void HostSimulation::outputPortAccessed(ovix::ISimulationUnit* unit) { ++accesses_[unit].output; }

void HostSimulation::inputPortAccessed(ovix::ISimulationUnit* unit) { ++accesses_[unit].input; }

void HostSimulation::setTime(std::int64_t time) { time_ = time; }

std::size_t HostSimulation::getOutputPortAccesses(const ovix::ISimulationUnit* unit) const {
  const auto found = accesses_.find(unit);
  return found == accesses_.end() ? 0 : found->second.output;
}

std::size_t HostSimulation::getInputPortAccesses(const ovix::ISimulationUnit* unit) const {
  const auto found = accesses_.find(unit);
  return found == accesses_.end() ? 0 : found->second.input;
}

}  // namespace host
