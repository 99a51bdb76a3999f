/*
 * Checks the scanner records in the output port against recorded test data. Both capture hooks
 * lead to compareRecords, which gets the test file for the step and hands it each compared field
 * of each valid record, with a name and two tolerances. The replay hooks do nothing, so port
 * memory is only read here. The record count must have been set by initializeReplayParameters
 * before a comparison, since it bounds the loop over the port.
 */
#include "scannersensor/ScannerSensorReplay.h"

#include <utility>

#include "scannersensor/ParameterConversion.h"
#include "scannersensor/ReplayStep.h"
#include "velorin/ScannerSensorMessage.h"

namespace replay {

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;

// One row per compared field. The accessor returns double whatever the field's own type, so ids
// and measurements go through the same call; being lambdas without captures, the accessors convert
// to plain function pointers.
struct ComparedField {
  const char* name;
  double (*value)(const Record&);
  double firstTolerance;
  double secondTolerance;
};

// The compared fields in the order of the test data; Valid and Timestamp are not compared. Each
// pair is percent of the recorded value, then absolute (see ovix::CompareTestFileIO).
constexpr ComparedField kComparedFields[] = {
    {"ActiveBeamID", [](const Record& r) { return static_cast<double>(r.ActiveBeamID); }, 0.0001,
     0.0001},
    {"Range", [](const Record& r) { return r.Range; }, 0.001, 0.001},
    {"DopplerVelocity", [](const Record& r) { return r.DopplerVelocity; }, 0.1, 0.05},
    {"Theta", [](const Record& r) { return r.Theta; }, 1.0, 0.01},
    {"Phi", [](const Record& r) { return r.Phi; }, 1.0, 0.01},
    {"TargetID", [](const Record& r) { return static_cast<double>(r.TargetID); }, 0.0001, 0.0001},
    {"TargetTypeID", [](const Record& r) { return static_cast<double>(r.TargetTypeID); }, 0.0001,
     0.0001},
    {"EnergyLoss", [](const Record& r) { return r.EnergyLoss; }, 0.01, 0.01},
    {"Alpha", [](const Record& r) { return r.Alpha; }, 1.0, 0.01},
    {"Beta", [](const Record& r) { return r.Beta; }, 1.0, 0.01},
    {"DopplerVelocityTranslationX", [](const Record& r) { return r.DopplerVelocityTranslationX; },
     0.0001, 0.0001},
    {"DopplerVelocityTranslationY", [](const Record& r) { return r.DopplerVelocityTranslationY; },
     0.0001, 0.0001},
    {"DopplerVelocityTranslationZ", [](const Record& r) { return r.DopplerVelocityTranslationZ; },
     0.0001, 0.0001},
    {"DopplerVelocityRotationX", [](const Record& r) { return r.DopplerVelocityRotationX; }, 0.01,
     0.01},
    {"DopplerVelocityRotationY", [](const Record& r) { return r.DopplerVelocityRotationY; }, 0.01,
     0.01},
    {"DopplerVelocityRotationZ", [](const Record& r) { return r.DopplerVelocityRotationZ; }, 0.01,
     0.01},
};

}  // namespace

ScannerSensorReplay::ScannerSensorReplay(std::unique_ptr<ovixio::OvixIO> io)
    : CaptureReplayDecorator(std::move(io), PortDirection::kOutputs) {}

ScannerSensorReplay::~ScannerSensorReplay() = default;

std::string ScannerSensorReplay::getClassName() const { return "ScannerSensorReplay"; }

void ScannerSensorReplay::initializeReplayParameters(const ovixio::OvixIOParameters& parameters) {
  // The parameter at index 1 becomes the number of records compareRecords visits, so the port must
  // hold at least that many. With zero or less, no record is compared.
  recordCount = scannersensor::truncateToRecordCount(parameters.getValue(1));
}

void ScannerSensorReplay::captureInputs(const std::vector<void*>& ports) {
  compareRecords(ports, true);
}

void ScannerSensorReplay::replayInputs(const std::vector<void*>& /*ports*/) {}

void ScannerSensorReplay::captureOutputs(const std::vector<void*>& ports) {
  compareRecords(ports, false);
}

void ScannerSensorReplay::replayOutputs(const std::vector<void*>& /*ports*/) {}

void ScannerSensorReplay::compareRecords(const std::vector<void*>& ports, bool /*inputs*/) {
  ovix::CompareTestFileIO* file = scannersensor::beginReplayStep(
      *this, ports, "ScannerSensorReplay::compareRecords(): No output port memory");
  // Without a file there is nothing to compare in this step, and the port is left unread.
  if (file == nullptr) return;
  const auto* records = static_cast<const Record*>(ports.front());
  for (std::int32_t i = 0; i < recordCount; ++i) {
    const Record& record = records[i];
    // Unused records are skipped, not taken as the end, so valid ones after a gap are still
    // compared. Names keep the position in the port: if record 0 is unused, the first name starts
    // with "Out[1].".
    if (record.Valid == 0) continue;
    valueName_.assign("Out[").append(std::to_string(i)).append("].");
    const std::size_t prefix = valueName_.size();
    for (const ComparedField& field : kComparedFields) {
      // Cuts the previous field name off and keeps the record prefix: for record 2, "Out[2].Range"
      // shrinks to the 7 characters "Out[2]." and then grows to "Out[2].DopplerVelocity". The
      // string is a member, so its buffer can be reused between records and steps.
      valueName_.resize(prefix);
      valueName_.append(field.name);
      file->handleTestDataFileValue(field.value(record), valueName_, true, field.firstTolerance,
                                    field.secondTolerance);
    }
  }
}

std::int32_t ScannerSensorReplay::getRecordCount() const { return recordCount; }

}  // namespace replay
