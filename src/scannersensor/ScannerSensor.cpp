#include "scannersensor/ScannerSensor.h"

#include <memory>
#include <stdexcept>

#include "objectmodel/ParentReference.h"
#include "ovix/Experiment.h"
#include "ovix/WorldObject.h"

namespace scannersensor::pb_objects {

namespace {

pb::Pose* relativePoseOf(pb::ScannerSensor* scannerSensor) {
  return scannerSensor->mutable_sensorbase()->mutable_relativepose();
}

}  // namespace

ScannerSensor::ScannerSensor(pb::ScannerSensor* scannerSensor_,
                             ovix::pb_objects::Experiment* experiment_)
    : experiment(experiment_),
      scannerSensor(scannerSensor_),
      pose(relativePoseOf(scannerSensor_),
           std::make_shared<ovix::pb_objects::MessageParentReference>(
               scannerSensor_->mutable_sensorbase())) {}

ScannerSensor::~ScannerSensor() = default;

int32_t ScannerSensor::getUniqueId() const { return scannerSensor->sensorbase().uniqueid(); }

const std::string& ScannerSensor::getUniqueName() const {
  return scannerSensor->sensorbase().name();
}

const ovix::pb_objects::Pose& ScannerSensor::getPose() const { return pose; }

ovix::pb_objects::Pose& ScannerSensor::getPose() { return pose; }

bool ScannerSensor::isAttachedTo(const ovix::pb_objects::WorldObject& worldObject) const {
  return scannerSensor->sensorbase().worldobjectid() == worldObject.getUniqueId();
}

void ScannerSensor::setName(const std::string& name) {
  std::string allowed = experiment->createUniqueRename(getUniqueName(), name);
  scannerSensor->mutable_sensorbase()->set_name(std::move(allowed));
}

int32_t ScannerSensor::getScanCellSize() const {
  const uint32_t horizontal = static_cast<uint32_t>(scannerSensor->beamcounthorizontal());
  const uint32_t vertical = static_cast<uint32_t>(scannerSensor->beamcountvertical());
  switch (scannerSensor->scanpattern()) {
    case pb::ScannerSensor::scanPatternLine:
    case pb::ScannerSensor::scanPatternArray:
      if (scannerSensor->scanmanner() == pb::ScannerSensor::scanMannerBeamWise) return 1;
      if (scannerSensor->scanmanner() == pb::ScannerSensor::scanMannerArrayWise) {
        if (scannerSensor->scandirection() == pb::ScannerSensor::scanDirectionHorizontal) {
          return scannerSensor->beamcounthorizontal();
        }
        if (scannerSensor->scandirection() == pb::ScannerSensor::scanDirectionVertical) {
          return scannerSensor->beamcountvertical();
        }
      }
      break;
    case pb::ScannerSensor::scanPatternMatrix:
      // A 32-bit product that wraps, read back as signed.
      return static_cast<int32_t>(vertical * horizontal);
    default:
      break;
  }
  throw std::runtime_error("Cannot determine scan cell size for sensor: " + getUniqueName());
}

uint32_t ScannerSensor::getRecordCount() const {
  const auto cellSize = static_cast<uint32_t>(getScanCellSize());
  return static_cast<uint32_t>(scannerSensor->maxdetectableobjects()) * cellSize;
}

double computeEffectiveFrequency(const pb::ScannerSensor& scannerSensor) {
  const double frequency = scannerSensor.capturefrequency();
  const double horizontal = scannerSensor.beamcounthorizontal();
  const double vertical = scannerSensor.beamcountvertical();
  const bool horizontalScan =
      scannerSensor.scandirection() == pb::ScannerSensor::scanDirectionHorizontal;
  switch (scannerSensor.scanpattern()) {
    case pb::ScannerSensor::scanPatternLine:
      return horizontalScan ? horizontal * frequency : vertical * frequency;
    case pb::ScannerSensor::scanPatternArray:
      if (scannerSensor.scanmanner() == pb::ScannerSensor::scanMannerBeamWise) {
        return horizontal * frequency * vertical;
      }
      if (scannerSensor.scanmanner() == pb::ScannerSensor::scanMannerArrayWise) {
        return horizontalScan ? vertical * frequency : horizontal * frequency;
      }
      return 1.0;
    case pb::ScannerSensor::scanPatternMatrix:
      return frequency;
    default:
      return 1.0;
  }
}

}  // namespace scannersensor::pb_objects
