#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "objectmodel/IObject.h"

// The object-model interfaces that wrappers implement and that the host's
// generic object functions use. Every one derives virtually from IObject, so an
// object implementing several of them has a single IObject.
namespace ovix::pb_objects {

class Pose;
class WorldObject;

class OVIX_API IComparable : public virtual IObject {
 public:
  ~IComparable() override;
  virtual bool isEqual(const IComparable& other) const = 0;
};

class OVIX_API IUniqueId : public virtual IObject {
 public:
  ~IUniqueId() override;
  virtual int32_t getUniqueId() const = 0;
};

class OVIX_API IUniqueName : public virtual IObject {
 public:
  ~IUniqueName() override;
  virtual const std::string& getUniqueName() const = 0;
};

class OVIX_API IPose : public virtual IObject {
 public:
  ~IPose() override;
  virtual const Pose& getPose() const = 0;
  // The same pose wrapper; the one through which the pose is changed.
  virtual Pose& getPose() = 0;
};

class OVIX_API IRemovable : public virtual IObject {
 public:
  ~IRemovable() override;
  // Takes the object out of the experiment; every view of it becomes invalid.
  virtual void remove() = 0;
};

class OVIX_API IAttachedToWorldObject : public virtual IObject {
 public:
  ~IAttachedToWorldObject() override;
  virtual bool isAttachedTo(const WorldObject& worldObject) const = 0;
  // Moves the object to another world object of the same experiment.
  virtual void attachTo(const WorldObject& worldObject) = 0;
  // A copy on the given world object, in that world object's experiment.
  virtual std::unique_ptr<IAttachedToWorldObject> copyTo(WorldObject& worldObject) = 0;
};

class OVIX_API ISensor : public virtual IUniqueId,
                         public virtual IUniqueName,
                         public virtual IPose,
                         public virtual IRemovable,
                         public virtual IAttachedToWorldObject {
 public:
  ~ISensor() override;
  virtual const char* getSensorType() const = 0;
  virtual const char* getSensorClassName() const = 0;
  // Renames the sensor to what the experiment allows for the requested name.
  virtual void setName(const std::string& name) = 0;
  // A second view of the same sensor, not a new sensor.
  virtual std::unique_ptr<ISensor> clone() const = 0;
};

class OVIX_API IFrequency : public virtual IObject {
 public:
  ~IFrequency() override;
  // Scan cells completed per second, rounded.
  virtual int32_t getFrequency() const = 0;
};

class OVIX_API IBeam : public virtual IObject {
 public:
  ~IBeam() override;
  // Range in metres.
  virtual double getRange() const = 0;
  virtual void setRange(double range) = 0;
};

class OVIX_API ISymmetricBeam : public virtual IBeam {
 public:
  ~ISymmetricBeam() override;
  // Beam opening angle in radians, the same horizontally and vertically.
  virtual double getBeamAngle() const = 0;
  virtual void setBeamAngle(double angle) = 0;
};

}  // namespace ovix::pb_objects
