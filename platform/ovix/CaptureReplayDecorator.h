#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ovix/CaptureReplay.h"
#include "ovix/IOvixIO.h"
#include "ovix/OvixIO.h"

namespace replay {

// Wraps a unit's IO: forwards every IO operation to it and, when a compare test or replay is set
// up, calls the capture or replay hooks around each step. Which hooks run follows the side of
// the ports the IO serves:
// - kInputs: captureInputs or replayInputs before the IO's update (the IO reads the ports);
// - kOutputs: captureOutputs or replayOutputs after it (the IO writes the ports).
// A capture run (recording or comparing) calls the capture hooks, a replay run the replay hooks.
// A step whose update fails hands nothing to the output hooks; a compare run then reports the
// recorded step as not run.
class CaptureReplayDecorator : public CaptureReplay, public ovixio::IOvixIO {
 public:
  enum class PortDirection { kInputs, kOutputs };

  // Owns `io` from now on; a null IO raises std::invalid_argument.
  CaptureReplayDecorator(std::unique_ptr<ovixio::OvixIO> io, PortDirection direction);
  ~CaptureReplayDecorator() override;

  // The concrete decorator's name, on both sides.
  std::string getClassName() const override = 0;
  Priority getPriority() const override;
  void update(const std::vector<void*>& ports) override;
  // The IO's initialisation, then initializeReplayParameters with the same parameters.
  void initializeRuntime(const ovixio::OvixIOParameters& parameters,
                         const std::string& dataProviderGroupName) override;
  std::string getUniqueName() const override;
  // The IO's finalize, then the end of the compare test.
  void finalize() override;
  void serialize(std::string& state) override;
  void setSampleTime(double sampleTime) override;
  ovixio::OvixIO& getDecoratedObject() override;
  std::string getDataProviderGroupName() const override;
  void setDataProviderGroupName(std::string name) override;

  // The class name and the parameter values.
  SerializedReplay serializeParameters(const ovixio::OvixIOParameters& parameters) const override;

  PortDirection getPortDirection() const;

 private:
  std::unique_ptr<ovixio::OvixIO> io_;
  PortDirection direction_;
};

}  // namespace replay
