/*
 * Runs the capture or replay hooks around each update of a wrapped IO. The hooks come from the
 * derived class, while the base class holds the file and the step number. The number is taken
 * before either hook runs, so both sides can use it as the time stamp of the step.
 */
#include "ovix/CaptureReplayDecorator.h"

#include <stdexcept>
#include <utility>

namespace replay {

using ovix::CompareTestFileIO;

CaptureReplayDecorator::CaptureReplayDecorator(std::unique_ptr<ovixio::OvixIO> io,
                                               PortDirection direction)
    : io_(std::move(io)), direction_(direction) {
  // Tests the member, since the parameter is null once it has been moved from.
  if (io_ == nullptr) throw std::invalid_argument("CaptureReplayDecorator needs an IO");
}

CaptureReplayDecorator::~CaptureReplayDecorator() = default;

ovixio::IOvixIO::Priority CaptureReplayDecorator::getPriority() const { return io_->getPriority(); }

void CaptureReplayDecorator::update(const std::vector<void*>& ports) {
  const CompareTestFileIO* file = getReplayContext();
  // Without a file no step is counted, so a test set up later still starts at step 0.
  if (file == nullptr) {
    io_->update(ports);
    return;
  }
  beginStep();
  const bool replaying = file->getMode() == CompareTestFileIO::Mode::kReplay;
  if (direction_ == PortDirection::kInputs) {
    replaying ? replayInputs(ports) : captureInputs(ports);
  }
  // The input hooks have already run here, so the IO reads the ports as they left them.
  io_->update(ports);
  if (direction_ == PortDirection::kOutputs) {
    replaying ? replayOutputs(ports) : captureOutputs(ports);
  }
}

void CaptureReplayDecorator::initializeRuntime(const ovixio::OvixIOParameters& parameters,
                                               const std::string& dataProviderGroupName) {
  io_->initializeRuntime(parameters, dataProviderGroupName);
  // Runs only when the IO initialised without an exception, so the hooks never get parameters the
  // IO refused by throwing.
  initializeReplayParameters(parameters);
}

std::string CaptureReplayDecorator::getUniqueName() const { return io_->getUniqueName(); }

void CaptureReplayDecorator::finalize() {
  io_->finalize();
  finishCompareTest();
}

void CaptureReplayDecorator::serialize(std::string& state) { io_->serialize(state); }

void CaptureReplayDecorator::setSampleTime(double sampleTime) { io_->setSampleTime(sampleTime); }

ovixio::OvixIO& CaptureReplayDecorator::getDecoratedObject() { return io_->getDecoratedObject(); }

std::string CaptureReplayDecorator::getDataProviderGroupName() const {
  return io_->getDataProviderGroupName();
}

void CaptureReplayDecorator::setDataProviderGroupName(std::string name) {
  io_->setDataProviderGroupName(std::move(name));
}

SerializedReplay CaptureReplayDecorator::serializeParameters(
    const ovixio::OvixIOParameters& parameters) const {
  SerializedReplay serialized{getClassName(), {}};
  for (std::size_t i = 0; i < parameters.getSize(); ++i) {
    serialized.parameters.push_back(parameters.getValue(i));
  }
  return serialized;
}

CaptureReplayDecorator::PortDirection CaptureReplayDecorator::getPortDirection() const {
  return direction_;
}

}  // namespace replay
