#pragma once

#include <memory>
#include <optional>

#include "common.pb.h"
#include "objectmodel/TObjectMessageBase.h"
#include "ovix/Orientation.h"
#include "ovix/Vector3d.h"

namespace ovix::pb_objects {

// A view over a pb::Pose. Its position and orientation are found again on
// each access, so no wrapper over a replaced part is kept: the const accessors
// read them as stored (defaults where absent) and create nothing, the mutable
// ones create them on demand. Copies write into the same pb::Pose.
class OVIX_API Pose : public TObjectMessageBase<pb::Pose> {
 public:
  Pose(pb::Pose* pose, std::shared_ptr<IParentReference> reference);
  ~Pose() override;
  Pose(const Pose&) = default;

  Position& position();
  const Position& position() const;
  Orientation& orientation();
  const Orientation& orientation() const;

  // True for another pose with the same position and orientation values.
  bool isEqual(const IComparable& other) const override;

 private:
  std::shared_ptr<IParentReference> partsReference;  // shared by the two parts
  mutable std::optional<Orientation> orientationWrapper;
  mutable std::optional<Position> positionWrapper;
};

}  // namespace ovix::pb_objects
