#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ovix/OvixIO.h"
#include "ovix/OvixIOParameters.h"
#include "scannersensor.pb.h"
#include "sensorcommon.pb.h"

namespace scannersensor {

// Input IO of a scanner-like sensor's test-automation unit: each step it reads the sensor's
// pb::ScannerSensor from the sensor kind's data model, applies every enabled value of the port's
// VELORIN_SCANNERSENSOR_TA record (pose, range, noise, drift; in record order, with range checks
// and unit conversions) and writes the sensor back.
//
// A step either writes the whole changed sensor or nothing: a refused value, a failed read or a
// refused write leaves the data object as it was before the step.
class SensorTestAutomationInput : public ovixio::OvixIO {
 public:
  explicit SensorTestAutomationInput(const std::string& name);
  ~SensorTestAutomationInput() override;

  // 0: inputs are applied before the outputs of a step are produced.
  Priority getPriority() const override;

  // One step on `ports`, which must hold exactly one block, the record. Errors, all
  // std::runtime_error: "SensorTestAutomationInput::update(): Expected 1 port. Got <n> instead";
  // a null block; "Data-provider not set"; a failed read; the messages of checkInputRange,
  // checkInputFinite and applyNoiseInput (names "LocationX", "LocationY", "LocationZ",
  // "OrientationRoll", "OrientationPitch", "OrientationYaw", "Range", "Noise input",
  // "Drift sigma", "Drift rate"; an orientation is refused like an infinite one also when its
  // radians overflow). The sensor written back always holds sensorBase with its
  // relative pose, position and orientation, the five noise and the three drift sub-messages;
  // defaultBeamInfo only when a range was applied.
  void update(const std::vector<void*>& ports) override;
  void finalize() override;
  void serialize(std::string& state) override;

  // From the unit's parameters {unique id}: registers the read-write interface
  // "sensor:scannersensor.sensorBase.uniqueID=<id>/scannersensor" into getDataModelName(). The id
  // is truncated toward zero. No value: "Invalid number of parameters given."; NaN, infinities
  // and values outside the int32 range raise std::runtime_error as well. Nothing changes on
  // failure.
  void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override;

  // The data object holding the sensors of this kind.
  virtual std::string getDataModelName() const = 0;

  int getDataInterfaceIndex() const;
  // The sensor as the last step read and changed it (after a failed step: as far as it got;
  // it is never written then, and the next step reads it again).
  const pb::ScannerSensor& getSensor() const;

 protected:
  int dataInterfaceIndex = -1;  // the sensor's data interface; -1 until registered
  pb::ScannerSensor sensor;
};

// Throws std::runtime_error "Invalid input value: <name> can not be set to <value>. It should be
// between <min> and <max>." and a newline when `value` is below `min`, above `max` or NaN.
// Numbers are written as a default-formatted std::ostream writes a double, in the C locale.
void checkInputRange(double value, const std::string& name, double min, double max);

// For values without a range (position, orientation): throws std::runtime_error
// "Invalid input value: <name> can not be set to <value>." and a newline when `value` is NaN or
// infinite.
void checkInputFinite(double value, const std::string& name);

// Applies a record's noise pair to `noise`. With `typeFlag`, the record's type counts from 0
// (0 additive, 1 multiplicative) and is stored plus 1; any other type throws std::runtime_error
// "Invalid input value: Noise type can not be set to <type>." and a newline. With `sigmaFlag`,
// `sigma` (0 to 360, "Noise input") is stored in radians when the effective type (the new one,
// else the noise's current one) is additive, else unchanged. The type is applied before the
// sigma is checked.
void applyNoiseInput(pb::ScannerSensor_NoiseInfo& noise, bool sigmaFlag, double sigma,
                     bool typeFlag, std::uint32_t type);

// Applies a record's drift pair to `drift`, both values given in degrees and stored in radians:
// with `sigmaFlag` the sigma (0 to 100, "Drift sigma"), then with `rateFlag` the rate (-100 to
// 100, "Drift rate"). The drift type is not touched.
void applyDriftInput(pb::DriftInfo& drift, bool sigmaFlag, double sigma, bool rateFlag,
                     double rate);

}  // namespace scannersensor
