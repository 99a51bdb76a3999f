/*
 * Gives typed access to a three-coordinate protobuf message through getTypedMessage, so the views
 * add no fields of their own and Position differs from Vector3d only in type.
 */
#pragma once

#include "common.pb.h"
#include "objectmodel/TObjectMessageBase.h"

namespace ovix::pb_objects {

// A view over a pb::Vector3d.
class OVIX_API Vector3d : public TObjectMessageBase<pb::Vector3d> {
 public:
  Vector3d(pb::Vector3d* vector, std::shared_ptr<IParentReference> reference);
  ~Vector3d() override;
  Vector3d(const Vector3d&) = default;

  // Overwrites all three coordinates, so none keeps its earlier value.
  void set(double x, double y, double z);
  double x() const { return getTypedMessage().x(); }
  double y() const { return getTypedMessage().y(); }
  double z() const { return getTypedMessage().z(); }
};

// A position in metres.
class OVIX_API Position : public Vector3d {
 public:
  using Vector3d::Vector3d;
  ~Position() override;
  Position(const Position&) = default;
};

}  // namespace ovix::pb_objects
