#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovix/CaptureReplayDecorator.h"
#include "ovix/OvixIO.h"
#include "ovix/OvixIOParameters.h"

namespace replay {

// Replay decorator of a scanner-sensor output IO: in a compare run it hands every valid
// VELORIN_SCANNERSENSOR_MESSAGE record of the output port, field by field, to the test-data file,
// under the names "Out[<record>].<field>" and with a pair of tolerances per field.
class ScannerSensorReplay : public CaptureReplayDecorator {
 public:
  // Owns `io` from now on.
  explicit ScannerSensorReplay(std::unique_ptr<ovixio::OvixIO> io);
  ~ScannerSensorReplay() override;

  std::string getClassName() const override;  // "ScannerSensorReplay"
  // recordCount = value 1 truncated toward zero (std::runtime_error for NaN, infinities,
  // values outside the int32 range and negative counts, as the output IO refuses them;
  // std::out_of_range with fewer than two values).
  void initializeReplayParameters(const ovixio::OvixIOParameters& parameters) override;
  void captureInputs(const std::vector<void*>& ports) override;
  void replayInputs(const std::vector<void*>& ports) override;
  void captureOutputs(const std::vector<void*>& ports) override;
  void replayOutputs(const std::vector<void*>& ports) override;

  // Hands the step's time stamp and the fields of every valid record among the first
  // recordCount to the compare-test file; does nothing without one. `inputs` tells which hook
  // called and changes nothing.
  virtual void compareRecords(const std::vector<void*>& ports, bool inputs);

  std::int32_t getRecordCount() const;

 private:
  std::int32_t recordCount = 0;
  std::string valueName_;  // reused for every value name of a step
};

}  // namespace replay
