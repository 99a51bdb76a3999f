#pragma once

#include "common.pb.h"
#include "objectmodel/TObjectMessageBase.h"
#include "ovix/Orientation.h"
#include "ovix/Vector3d.h"

namespace ovix::pb_objects {

// A view over a pb::Pose. Constructing it makes the pose's position and
// orientation present; copies write into the same pb::Pose.
class OVIX_API Pose : public TObjectMessageBase<pb::Pose> {
 public:
  Pose(pb::Pose* pose, std::shared_ptr<IParentReference> reference);
  ~Pose() override;
  Pose(const Pose&) = default;

  Position& position() { return positionWrapper; }
  const Position& position() const { return positionWrapper; }
  Orientation& orientation() { return orientationWrapper; }
  const Orientation& orientation() const { return orientationWrapper; }

  // True for another pose with the same position and orientation values.
  bool isEqual(const IComparable& other) const override;

 private:
  Orientation orientationWrapper;
  Position positionWrapper;
};

}  // namespace ovix::pb_objects
