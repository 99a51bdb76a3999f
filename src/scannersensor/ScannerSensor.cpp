/*
 * Holds what scanner sensors share: identity, name, pose, attachment, and the cell size, record
 * count and frequency derived from the scan settings. The derived class supplies the settings
 * through getScannerSensor and mutableScannerSensor. The pose wrapper is cached between calls and
 * rebuilt when the messages under it change.
 */
#include "scannersensor/ScannerSensor.h"

#include <memory>
#include <stdexcept>

#include "objectmodel/ParentReference.h"
#include "ovix/Experiment.h"
#include "ovix/WorldObject.h"

namespace scannersensor::pb_objects {

ScannerSensor::ScannerSensor(pb::ScannerSensor* scannerSensor,
                             ovix::pb_objects::Experiment* experiment_)
    : experiment(experiment_) {
  // Uses the argument because a virtual call to mutableScannerSensor would not reach the derived
  // class during construction.
  scannerSensor->mutable_sensorbase()->mutable_relativepose();
}

ScannerSensor::~ScannerSensor() = default;

int32_t ScannerSensor::getUniqueId() const { return getScannerSensor().sensorbase().uniqueid(); }

const std::string& ScannerSensor::getUniqueName() const {
  return getScannerSensor().sensorbase().name();
}

ovix::pb_objects::Pose& ScannerSensor::poseOver(const pb::SensorBase& base) const {
  const pb::Pose& relativePose = base.relativepose();
  // The cached wrapper is kept only while both the pose and its parent are the same objects as
  // before. Otherwise emplace replaces it, so a reference obtained earlier must not be used after
  // the messages change.
  if (!pose || &pose->getTypedMessage() != &relativePose ||
      pose->getParentReference()->getParentMessage() != &base) {
    // A default instance when the pose is absent; then only the const getPose
    // hands it out, so nothing is ever written into it.
    pose.emplace(const_cast<pb::Pose*>(&relativePose),
                 std::make_shared<ovix::pb_objects::MessageParentReference>(
                     const_cast<pb::SensorBase*>(&base)));
  }
  return *pose;
}

const ovix::pb_objects::Pose& ScannerSensor::getPose() const {
  return poseOver(getScannerSensor().sensorbase());
}

ovix::pb_objects::Pose& ScannerSensor::getPose() {
  pb::SensorBase& base = *mutableScannerSensor().mutable_sensorbase();
  // Makes the pose exist first; without it, poseOver could wrap protobuf's shared default
  // instance, and the caller would write into that.
  base.mutable_relativepose();
  return poseOver(base);
}

bool ScannerSensor::isAttachedTo(const ovix::pb_objects::WorldObject& worldObject) const {
  return getScannerSensor().sensorbase().worldobjectid() == worldObject.getUniqueId();
}

void ScannerSensor::setName(const std::string& name) {
  // Worked out before the write, because getUniqueName returns a reference into the field being
  // replaced.
  std::string allowed = experiment->createUniqueRename(getUniqueName(), name);
  mutableScannerSensor().mutable_sensorbase()->set_name(std::move(allowed));
}

// Number of beams in one scan cell. For 16 horizontal and 4 vertical beams, beam-wise gives 1,
// array-wise gives 16 or 4 by scan direction, and a matrix gives 64.
int32_t ScannerSensor::getScanCellSize() const {
  const pb::ScannerSensor& settings = getScannerSensor();
  const uint32_t horizontal = static_cast<uint32_t>(settings.beamcounthorizontal());
  const uint32_t vertical = static_cast<uint32_t>(settings.beamcountvertical());
  switch (settings.scanpattern()) {
    case pb::ScannerSensor::scanPatternLine:
    case pb::ScannerSensor::scanPatternArray:
      if (settings.scanmanner() == pb::ScannerSensor::scanMannerBeamWise) return 1;
      if (settings.scanmanner() == pb::ScannerSensor::scanMannerArrayWise) {
        if (settings.scandirection() == pb::ScannerSensor::scanDirectionHorizontal) {
          return settings.beamcounthorizontal();
        }
        if (settings.scandirection() == pb::ScannerSensor::scanDirectionVertical) {
          return settings.beamcountvertical();
        }
      }
      break;
    // Unsigned factors keep the overflow defined: 50000 * 50000 = 2500000000 is read back as
    // -1794967296.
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
  // Each beam of the cell can report the maximum number of objects: 3 objects and a cell of 16
  // make 48 records.
  return static_cast<uint32_t>(getScannerSensor().maxdetectableobjects()) * cellSize;
}

double computeEffectiveFrequency(const pb::ScannerSensor& scannerSensor) {
  const double frequency = scannerSensor.capturefrequency();
  const double horizontal = scannerSensor.beamcounthorizontal();
  const double vertical = scannerSensor.beamcountvertical();
  // A direction other than horizontal counts as vertical here, whereas getScanCellSize throws for
  // an array-wise scan with neither.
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
        // Multiplies by the count across the cell: 16 by 4 beams scanned horizontally form 4 cells
        // of 16, so a capture frequency of 10 gives 40. Beam-wise it would be 640.
        return horizontalScan ? vertical * frequency : horizontal * frequency;
      }
      // A manner that getScanCellSize rejects with an exception yields 1.0 here, as does an
      // unknown pattern below.
      return 1.0;
    case pb::ScannerSensor::scanPatternMatrix:
      return frequency;
    default:
      return 1.0;
  }
}

}  // namespace scannersensor::pb_objects
