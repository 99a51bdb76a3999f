/*
 * Moves a VELORIN_SCANNERSENSOR_TA record between the input port and the compare-test file, field
 * by field. One static table gives the name, byte offset and storage kind of each field, and
 * readField and writeField use it to turn raw record bytes into the double that the file call
 * works with and back. captureInputs and replayInputs walk this same table, so both directions use
 * the same names in the same order. The output hooks and the parameter hook do nothing.
 */
#include "scannersensor/ScannerSensorTAReplay.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "scannersensor/ParameterConversion.h"
#include "scannersensor/ReplayStep.h"
#include "velorin/ScannerSensorTA.h"

namespace scannersensor {

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;

constexpr double kFirstTolerance = 0.0001;
constexpr double kSecondTolerance = 0.0001;

enum class FieldType { kFlag, kType, kFloat64 };

// The type decides how many bytes are read or written at the offset: one for a flag, four for a
// type, eight for a float64. An entry whose type does not fit its member would therefore touch
// neighbouring fields.
struct Field {
  std::string name;
  std::size_t offset;
  FieldType type;
};

// The record's fields in record order, named by their field names: each flag, then its value.
// clang-format off
#define VELORIN_TA_PAIR(value, valueType) \
  {#value "Defined", offsetof(Record, value##Defined), FieldType::kFlag}, \
  {#value, offsetof(Record, value), valueType}
// clang-format on

const std::vector<Field>& fields() {
  // Built on the first call and shared by all later ones. Each macro line gives two entries: the
  // one for Range becomes "RangeDefined" as a flag and then "Range" as a float64.
  static const std::vector<Field> table = {
      VELORIN_TA_PAIR(LocationX, FieldType::kFloat64),
      VELORIN_TA_PAIR(LocationY, FieldType::kFloat64),
      VELORIN_TA_PAIR(LocationZ, FieldType::kFloat64),
      VELORIN_TA_PAIR(OrientationRoll, FieldType::kFloat64),
      VELORIN_TA_PAIR(OrientationPitch, FieldType::kFloat64),
      VELORIN_TA_PAIR(OrientationYaw, FieldType::kFloat64),
      VELORIN_TA_PAIR(Range, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseAzimuthIllumination, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseAziIlluType, FieldType::kType),
      VELORIN_TA_PAIR(NoiseElevationIllumination, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseElevIlluType, FieldType::kType),
      VELORIN_TA_PAIR(NoiseAzimuthReflection, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseAziReflectType, FieldType::kType),
      VELORIN_TA_PAIR(NoiseElevationReflection, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseElevReflectType, FieldType::kType),
      VELORIN_TA_PAIR(NoiseRange, FieldType::kFloat64),
      VELORIN_TA_PAIR(NoiseRangeType, FieldType::kType),
      VELORIN_TA_PAIR(DriftAzimuthGaussianSigma, FieldType::kFloat64),
      VELORIN_TA_PAIR(DriftAzimuthUnidirectionalRate, FieldType::kFloat64),
      VELORIN_TA_PAIR(DriftElevationGaussianSigma, FieldType::kFloat64),
      VELORIN_TA_PAIR(DriftElevationUnidirectionalRate, FieldType::kFloat64),
      VELORIN_TA_PAIR(DriftRangeGaussianSigma, FieldType::kFloat64),
      VELORIN_TA_PAIR(DriftRangeUnidirectionalRate, FieldType::kFloat64),
  };
  return table;
}

#undef VELORIN_TA_PAIR

// The result is exact for every kind, since a double holds each byte and each 32-bit unsigned
// value without rounding. memcpy is used because the raw bytes need not be aligned for the wider
// types.
double readField(const unsigned char* record, const Field& field) {
  switch (field.type) {
    case FieldType::kFlag:
      return record[field.offset];
    case FieldType::kType: {
      std::uint32_t type = 0;
      std::memcpy(&type, record + field.offset, sizeof type);
      return type;
    }
    case FieldType::kFloat64:
      break;
  }
  double value = 0;
  std::memcpy(&value, record + field.offset, sizeof value);
  return value;
}

void writeField(unsigned char* record, const Field& field, double value) {
  switch (field.type) {
    case FieldType::kFlag:
      record[field.offset] = value != 0 ? 1 : 0;  // NaN != 0
      return;
    case FieldType::kType: {
      // Converted before any byte is copied, so a refused value throws with this field still
      // unchanged. As only the low 32 bits are kept, 4294967298.7 gives 2.
      const std::uint32_t type = truncateToLow32Bits(value, field.name);
      std::memcpy(record + field.offset, &type, sizeof type);
      return;
    }
    case FieldType::kFloat64:
      break;
  }
  std::memcpy(record + field.offset, &value, sizeof value);
}

}  // namespace

ScannerSensorTAReplay::ScannerSensorTAReplay(std::unique_ptr<ovixio::OvixIO> io)
    : CaptureReplayDecorator(std::move(io), PortDirection::kInputs) {}

ScannerSensorTAReplay::~ScannerSensorTAReplay() = default;

std::string ScannerSensorTAReplay::getClassName() const { return "ScannerSensorTAReplay"; }

void ScannerSensorTAReplay::initializeReplayParameters(
    const ovixio::OvixIOParameters& /*parameters*/) {}

void ScannerSensorTAReplay::captureInputs(const std::vector<void*>& ports) {
  ovix::CompareTestFileIO* file =
      beginReplayStep(*this, ports, "ScannerSensorTAReplay::captureInputs(): No input port memory");
  if (file == nullptr) return;
  const auto* record = static_cast<const unsigned char*>(ports.front());
  for (const Field& field : fields()) {
    // The live value is passed and the result is dropped, so a capture never changes the port.
    file->handleTestDataFileValue(readField(record, field), field.name, true, kFirstTolerance,
                                  kSecondTolerance);
  }
}

void ScannerSensorTAReplay::replayInputs(const std::vector<void*>& ports) {
  ovix::CompareTestFileIO* file =
      beginReplayStep(*this, ports, "ScannerSensorTAReplay::replayInputs(): No input port memory");
  if (file == nullptr) return;
  // Filled in a copy, so that a value the file cannot give leaves the port as it was.
  unsigned char record[sizeof(Record)];
  // Starting from the port's own bytes keeps whatever the table does not cover, such as padding
  // between a flag and its value.
  std::memcpy(record, ports.front(), sizeof record);
  for (const Field& field : fields()) {
    // Here the result counts and the 0.0 only fills the value argument.
    writeField(
        record, field,
        file->handleTestDataFileValue(0.0, field.name, false, kFirstTolerance, kSecondTolerance));
  }
  // Reached only after every field was read and converted, so the port never holds a mix of old
  // and replayed fields.
  std::memcpy(ports.front(), record, sizeof record);
}

void ScannerSensorTAReplay::captureOutputs(const std::vector<void*>& /*ports*/) {}

void ScannerSensorTAReplay::replayOutputs(const std::vector<void*>& /*ports*/) {}

}  // namespace scannersensor
