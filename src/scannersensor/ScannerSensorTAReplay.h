#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ovix/CaptureReplayDecorator.h"
#include "ovix/OvixIO.h"
#include "ovix/OvixIOParameters.h"

namespace scannersensor {

// Replay decorator of a test-automation input IO: before each step it hands the 46 fields of the
// port's VELORIN_SCANNERSENSOR_TA record, in record order, to the test-data file under their
// record field names ("LocationXDefined", "LocationX", ...), each with the tolerances 0.0001 and
// 0.0001; a replay run fills the record from the file instead.
class ScannerSensorTAReplay : public replay::CaptureReplayDecorator {
 public:
  // Owns `io` from now on; a null IO raises std::invalid_argument.
  explicit ScannerSensorTAReplay(std::unique_ptr<ovixio::OvixIO> io);
  ~ScannerSensorTAReplay() override;

  std::string getClassName() const override;  // "ScannerSensorTAReplay"
  void initializeReplayParameters(const ovixio::OvixIOParameters& parameters) override;
  // Compares (or records) every field, whatever the flags say: a flag as its byte value, a type
  // as its unsigned value, a float64 as it is. Does nothing without a compare-test file.
  void captureInputs(const std::vector<void*>& ports) override;
  // Fills the record from the file: a flag becomes 1 when the recorded value is not 0 (NaN
  // included), else 0; a float64 takes the recorded value; a type the low 32 bits of the value
  // truncated toward zero to an int64. A missing value, or a type that is NaN, infinite or
  // outside the int64 range, raises std::runtime_error and leaves the record as it was. Does
  // nothing without a compare-test file.
  void replayInputs(const std::vector<void*>& ports) override;
  void captureOutputs(const std::vector<void*>& ports) override;
  void replayOutputs(const std::vector<void*>& ports) override;
};

}  // namespace scannersensor
