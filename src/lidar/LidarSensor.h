#pragma once

#include <memory>
#include <vector>

#include "lidar.pb.h"
#include "objectmodel/ObjectInterfaces.h"
#include "objectmodel/TObjectMessageBase.h"
#include "scannersensor/ScannerSensor.h"

namespace ovix::pb_objects {
class Experiment;
class WorldObject;
}  // namespace ovix::pb_objects

namespace lidar::pb_objects {

// The object through which the host edits one lidar: a view over a
// pb::LidarSensor entry of the experiment's lidar model ("ovix/lidarmodel").
// Constructing it makes the lidar's scannersensor, its sensorBase and the
// sensorBase's relativePose present (empty when they were absent); reading
// changes nothing, and any other part appears only when something is written
// into it. Once the lidar is removed, the wrapper is invalid for good.
class LidarSensor : public ovix::pb_objects::TObjectMessageBase<pb::LidarSensor>,
                    public scannersensor::pb_objects::ScannerSensor,
                    public virtual ovix::pb_objects::IFrequency,
                    public virtual ovix::pb_objects::ISymmetricBeam {
 public:
  // Lowest and highest accepted range, metres.
  static constexpr double kMinRange = 0.01;
  static constexpr double kMaxRange = 1000;

  LidarSensor(pb::LidarSensor* lidar, ovix::pb_objects::Experiment* owner,
              std::shared_ptr<ovix::pb_objects::IParentReference> reference);
  // A wrapper over an entry of model's sensor list.
  LidarSensor(pb::LidarSensor* lidar, ovix::pb_objects::Experiment* owner, pb::LidarModel* model);
  LidarSensor(const LidarSensor&) = default;
  ~LidarSensor() override;

  // Writes the settings of a new lidar on worldObject into this lidar.
  void applyLidarDefaults(const ovix::pb_objects::WorldObject& worldObject);
  // Puts the lidar at its default mounting place on worldObject.
  void applyDefaultSensorPose(const ovix::pb_objects::WorldObject& worldObject);

  // The lidar's scannersensor, as stored or created on demand.
  const pb::ScannerSensor& getScannerSensor() const override;
  pb::ScannerSensor& mutableScannerSensor() override;

  bool isValid() const override;
  bool isEqual(const ovix::pb_objects::IComparable& other) const override;
  // Deletes the lidar from its model; the entries behind it move up.
  void remove() override;
  void setName(const std::string& name) override;
  // Throws std::invalid_argument for a world object of another experiment.
  void attachTo(const ovix::pb_objects::WorldObject& worldObject) override;
  // A copy on worldObject in its experiment, with a new unique id and a name
  // the experiment allows (a rename is stored as a warning). On failure the
  // target model is left as it was.
  std::unique_ptr<ovix::pb_objects::IAttachedToWorldObject> copyTo(
      ovix::pb_objects::WorldObject& worldObject) override;
  const char* getSensorType() const override;       // "LIDAR"
  const char* getSensorClassName() const override;  // "LidarSensor"
  std::unique_ptr<ovix::pb_objects::ISensor> clone() const override;
  // Effective frequency rounded half away from zero; NaN reads as 0 and values
  // beyond the int32 range as its nearest end.
  int32_t getFrequency() const override;
  double getRange() const override;
  // Throws std::runtime_error outside kMinRange..kMaxRange (both accepted) and
  // for NaN; the range then stays as it was.
  void setRange(double range) override;
  double getBeamAngle() const override;
  // Sets the beam's height and width; any value is taken.
  void setBeamAngle(double angle) override;
};

// A new lidar with every default, appended to the lidar model of the world
// object's experiment. Throws std::runtime_error when the world object cannot
// carry sensors, std::bad_cast when the lidar model has another type; on
// failure the model is left as it was.
std::unique_ptr<LidarSensor> createLidarSensor(ovix::pb_objects::WorldObject& worldObject);

// One new wrapper per lidar of the experiment, in model order.
std::vector<std::unique_ptr<LidarSensor>> getLidarSensors(ovix::pb_objects::Experiment& experiment);
// The same wrappers, ready for an ovix::pb_objects::ObjectList.
std::vector<std::unique_ptr<ovix::pb_objects::IObject>> getLidarSensorObjects(
    ovix::pb_objects::Experiment& experiment);
// The wrappers of the lidars attached to worldObject, in model order.
std::vector<std::unique_ptr<ovix::pb_objects::IObject>> getAttachedLidarSensorObjects(
    ovix::pb_objects::WorldObject& worldObject);

}  // namespace lidar::pb_objects
