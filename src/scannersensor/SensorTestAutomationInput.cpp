/*
 * Applies the enabled values of a test-automation record to a sensor message kept in a data model.
 * registerDataInterfaces must have run first, because update reads and writes through the index it
 * stores. Each update copies the record, reads the message into the member sensor, changes it in
 * record order and writes it back as a whole. The check functions throw at the first refused
 * value, which skips the write. Values are checked in the record's units and converted afterwards.
 */
#include "scannersensor/SensorTestAutomationInput.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "scannersensor/ParameterConversion.h"
#include "sensorbase/Angles.h"
#include "velorin/ScannerSensorTA.h"

namespace scannersensor {

namespace {

using sensorbase::degreesToRadians;

constexpr ovixio::IOvixIO::Priority kInputPriority = 0;
const char* const kSensorKeyFormat = "sensor:scannersensor.sensorBase.uniqueID=%d/scannersensor";

// The start of every refused-value message, with the value written as a default stream does.
std::ostringstream refusal(const std::string& name, double value) {
  // The stream is returned open so that callers can add the allowed range or just end the
  // sentence. The classic locale keeps a global locale from grouping digits, and the default
  // precision of six digits writes 1234567 as 1.23457e+06.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Invalid input value: " << name << " can not be set to " << value;
  return text;
}

// Each coordinate has its own flag, and one whose flag is 0 keeps the value read from the data
// model. With only LocationYDefined set, x and z stay as they were.
void applyPosition(pb::Vector3d& position, const VELORIN_SCANNERSENSOR_TA& record) {
  if (record.LocationXDefined != 0) {
    checkInputFinite(record.LocationX, "LocationX");
    position.set_x(record.LocationX);
  }
  if (record.LocationYDefined != 0) {
    checkInputFinite(record.LocationY, "LocationY");
    position.set_y(record.LocationY);
  }
  if (record.LocationZDefined != 0) {
    checkInputFinite(record.LocationZ, "LocationZ");
    position.set_z(record.LocationZ);
  }
}

// The angle in radians. Besides NaN and infinities, a finite angle so large
// that its radians overflow is refused: an infinity must not reach the model.
double finiteRadians(double degrees, const std::string& name) {
  checkInputFinite(degrees, name);
  // The multiplication by pi comes first and can overflow on its own: 1e308 degrees is finite, but
  // its product is infinite and stays so after the division by 180.
  const double radians = degreesToRadians(degrees);
  if (!std::isfinite(radians)) throw std::runtime_error(refusal(name, degrees).str() + ".\n");
  return radians;
}

void applyOrientation(pb::Orientation& orientation, const VELORIN_SCANNERSENSOR_TA& record) {
  if (record.OrientationRollDefined != 0) {
    orientation.set_roll(finiteRadians(record.OrientationRoll, "OrientationRoll"));
  }
  if (record.OrientationPitchDefined != 0) {
    orientation.set_pitch(finiteRadians(record.OrientationPitch, "OrientationPitch"));
  }
  if (record.OrientationYawDefined != 0) {
    orientation.set_yaw(finiteRadians(record.OrientationYaw, "OrientationYaw"));
  }
}

// Applies the record to `sensor` in record order; throws at the first refused value.
void applyRecord(pb::ScannerSensor& sensor, const VELORIN_SCANNERSENSOR_TA& r) {
  // The mutable accessors create missing sub-messages, so pose, position and orientation exist
  // afterwards even when no flag is set.
  pb::Pose& pose = *sensor.mutable_sensorbase()->mutable_relativepose();
  applyPosition(*pose.mutable_position(), r);
  applyOrientation(*pose.mutable_orientation(), r);
  if (r.RangeDefined != 0) {
    // Both limits are allowed, so 0.01 and 1000 pass and 0 is refused. The beam info is only
    // accessed after the check, so a refused or disabled range does not create it.
    checkInputRange(r.Range, "Range", 0.01, 1000);
    sensor.mutable_defaultbeaminfo()->set_range(r.Range);
  }
  // Any nonzero flag byte counts as set. Sigma and type are handed over together because the type
  // decides how the sigma is stored.
  applyNoiseInput(*sensor.mutable_noiseazimuthillumination(),
                  r.NoiseAzimuthIlluminationDefined != 0, r.NoiseAzimuthIllumination,
                  r.NoiseAziIlluTypeDefined != 0, r.NoiseAziIlluType);
  applyNoiseInput(*sensor.mutable_noiseelevationillumination(),
                  r.NoiseElevationIlluminationDefined != 0, r.NoiseElevationIllumination,
                  r.NoiseElevIlluTypeDefined != 0, r.NoiseElevIlluType);
  applyNoiseInput(*sensor.mutable_noiseazimuthreflection(), r.NoiseAzimuthReflectionDefined != 0,
                  r.NoiseAzimuthReflection, r.NoiseAziReflectTypeDefined != 0,
                  r.NoiseAziReflectType);
  applyNoiseInput(*sensor.mutable_noiseelevationreflection(),
                  r.NoiseElevationReflectionDefined != 0, r.NoiseElevationReflection,
                  r.NoiseElevReflectTypeDefined != 0, r.NoiseElevReflectType);
  applyNoiseInput(*sensor.mutable_noiserangereflection(), r.NoiseRangeDefined != 0, r.NoiseRange,
                  r.NoiseRangeTypeDefined != 0, r.NoiseRangeType);
  applyDriftInput(*sensor.mutable_driftazimuth(), r.DriftAzimuthGaussianSigmaDefined != 0,
                  r.DriftAzimuthGaussianSigma, r.DriftAzimuthUnidirectionalRateDefined != 0,
                  r.DriftAzimuthUnidirectionalRate);
  applyDriftInput(*sensor.mutable_driftelevation(), r.DriftElevationGaussianSigmaDefined != 0,
                  r.DriftElevationGaussianSigma, r.DriftElevationUnidirectionalRateDefined != 0,
                  r.DriftElevationUnidirectionalRate);
  applyDriftInput(*sensor.mutable_driftrange(), r.DriftRangeGaussianSigmaDefined != 0,
                  r.DriftRangeGaussianSigma, r.DriftRangeUnidirectionalRateDefined != 0,
                  r.DriftRangeUnidirectionalRate);
}

}  // namespace

SensorTestAutomationInput::SensorTestAutomationInput(const std::string& name)
    : ovixio::OvixIO(name) {}

SensorTestAutomationInput::~SensorTestAutomationInput() = default;

ovixio::IOvixIO::Priority SensorTestAutomationInput::getPriority() const { return kInputPriority; }

void SensorTestAutomationInput::update(const std::vector<void*>& ports) {
  // Checked before front() is called, which is undefined on an empty vector.
  if (ports.size() != 1) {
    throw std::runtime_error("SensorTestAutomationInput::update(): Expected 1 port. Got " +
                             std::to_string(ports.size()) + " instead");
  }
  if (ports.front() == nullptr) {
    throw std::runtime_error("SensorTestAutomationInput::update(): No input port memory");
  }
  // The bytes are copied into a local record, so the port block needs no particular alignment and
  // the checks and the setters see the same values.
  VELORIN_SCANNERSENSOR_TA record;
  std::memcpy(&record, ports.front(), sizeof record);

  // Every step starts from the sensor as the data object holds it, so what a failed step applied
  // to the copy is never written.
  readMessage(dataInterfaceIndex, sensor);
  // An exception here leaves the member sensor partly changed. That does no lasting harm to the
  // data object, because the next update reads the message again before applying anything.
  applyRecord(sensor, record);
  writeMessage(dataInterfaceIndex, sensor);
}

void SensorTestAutomationInput::finalize() {}

void SensorTestAutomationInput::serialize(std::string& /*state*/) {}

void SensorTestAutomationInput::registerDataInterfaces(const ovixio::OvixIOParameters& parameters) {
  if (parameters.getSize() < 1) throw std::runtime_error("Invalid number of parameters given.");
  // The id is converted before the registration, so a refused id registers nothing.
  const std::int32_t id = truncateToInt32(parameters.getValue(0), "unique id");
  // The index goes through a local variable, so the member keeps its former value if the
  // registration throws.
  int index = -1;
  registerDataInterface(getDataModelName(), replaceValueInString(kSensorKeyFormat, id), true, true,
                        &index);
  dataInterfaceIndex = index;
}

int SensorTestAutomationInput::getDataInterfaceIndex() const { return dataInterfaceIndex; }

const pb::ScannerSensor& SensorTestAutomationInput::getSensor() const { return sensor; }

void checkInputRange(double value, const std::string& name, double min, double max) {
  // Written as the accepting condition because NaN fails both comparisons and so falls through to
  // the throw. A test for below min or above max would let NaN pass.
  if (value >= min && value <= max) return;
  std::ostringstream text = refusal(name, value);
  text << ". It should be between " << min << " and " << max << ".\n";
  throw std::runtime_error(text.str());
}

void checkInputFinite(double value, const std::string& name) {
  if (std::isfinite(value)) return;
  std::ostringstream text = refusal(name, value);
  text << ".\n";
  throw std::runtime_error(text.str());
}

void applyNoiseInput(pb::ScannerSensor_NoiseInfo& noise, bool sigmaFlag, double sigma,
                     bool typeFlag, std::uint32_t type) {
  if (typeFlag) {
    // The record counts types from 0 and the message from 1, so 0 becomes 1 (additive) and 1
    // becomes 2 (multiplicative). The wrapped 0 matches neither and is refused, and the error text
    // shows the type as the record gave it.
    const std::uint32_t schemaType = type + 1u;  // wraps: 4294967295 gives 0
    if (schemaType != static_cast<std::uint32_t>(pb::ScannerSensor_NoiseInfo::noiseTypeAdditive) &&
        schemaType !=
            static_cast<std::uint32_t>(pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative)) {
      throw std::runtime_error("Invalid input value: Noise type can not be set to " +
                               std::to_string(type) + ".\n");
    }
    noise.set_type(static_cast<pb::ScannerSensor_NoiseInfo_NoiseType>(schemaType));
  }
  if (sigmaFlag) {
    checkInputRange(sigma, "Noise input", 0, 360);
    // Read after a new type was stored, so a type and a sigma in the same record fit together. A
    // sigma of 180 is stored as about 3.14159 when the type is additive and as 180 otherwise.
    const bool additive = noise.type() == pb::ScannerSensor_NoiseInfo::noiseTypeAdditive;
    noise.set_sigma(additive ? degreesToRadians(sigma) : sigma);
  }
}

// Sigma and rate are independent, and a value whose flag is off stays as it was. The limits apply
// to the degrees: a rate of -90 passes and is stored as about -1.5708. A refused rate throws after
// the sigma was already set.
void applyDriftInput(pb::DriftInfo& drift, bool sigmaFlag, double sigma, bool rateFlag,
                     double rate) {
  if (sigmaFlag) {
    checkInputRange(sigma, "Drift sigma", 0, 100);
    drift.set_sigma(degreesToRadians(sigma));
  }
  if (rateFlag) {
    checkInputRange(rate, "Drift rate", -100, 100);
    drift.set_driftrate(degreesToRadians(rate));
  }
}

}  // namespace scannersensor
