#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objectmodel/ObjectInterfaces.h"
#include "ovix/Pose.h"
#include "scannersensor.pb.h"

namespace ovix::pb_objects {
class Experiment;
}

namespace scannersensor::pb_objects {

// The part of a sensor wrapper that works on the settings every scanner-like
// sensor shares (a pb::ScannerSensor inside an experiment's data model). A
// view: it never owns or copies the messages, and keeps no pointer into them;
// the concrete sensor finds the settings on each access. Wrapping makes the
// settings' sensorBase and its relativePose present; reading creates nothing,
// and any other sub-message appears only when something is written into it.
class ScannerSensor : public virtual ovix::pb_objects::ISensor {
 public:
  // Makes scannerSensor's sensorBase and its relativePose present, empty when
  // they were absent.
  ScannerSensor(pb::ScannerSensor* scannerSensor, ovix::pb_objects::Experiment* experiment);
  ScannerSensor(const ScannerSensor&) = default;
  ~ScannerSensor() override;

  // The settings as stored; absent parts read as their defaults.
  virtual const pb::ScannerSensor& getScannerSensor() const = 0;
  // The settings for a change, created (and marked present) on demand.
  virtual pb::ScannerSensor& mutableScannerSensor() = 0;

  int32_t getUniqueId() const override;
  const std::string& getUniqueName() const override;
  // The pose relative to the world object; reading it creates nothing.
  const ovix::pb_objects::Pose& getPose() const override;
  // The pose for a change: makes sensorBase and its relativePose present.
  ovix::pb_objects::Pose& getPose() override;
  bool isAttachedTo(const ovix::pb_objects::WorldObject& worldObject) const override;
  // Takes the name the experiment allows for the requested one.
  void setName(const std::string& name) override;

  // Beams one scan cell reports (each with up to maxDetectableObjects
  // detections). Throws std::runtime_error for a scan setting without one.
  int32_t getScanCellSize() const;
  // Detection records per step: maxDetectableObjects times the scan cell size, a 32-bit product
  // that wraps, read as unsigned (-1 gives 4294967295). Throws as getScanCellSize.
  uint32_t getRecordCount() const;

 protected:
  ovix::pb_objects::Experiment* experiment;  // not owned

 private:
  // The pose wrapper over relativePose, made anew when that is another message.
  ovix::pb_objects::Pose& poseOver(const pb::SensorBase& base) const;

  mutable std::optional<ovix::pb_objects::Pose> pose;
};

// Scan cells the sensor completes per second; 1.0 for settings it cannot rate.
double computeEffectiveFrequency(const pb::ScannerSensor& scannerSensor);

}  // namespace scannersensor::pb_objects
