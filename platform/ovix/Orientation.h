/*
 * Gives typed access to the three angles of an orientation message. The getters read the
 * underlying message on each call, so they see values written through set or directly into that
 * message.
 */
#pragma once

#include "common.pb.h"
#include "objectmodel/TObjectMessageBase.h"

namespace ovix::pb_objects {

// A view over a pb::Orientation; angles in radians.
class OVIX_API Orientation : public TObjectMessageBase<pb::Orientation> {
 public:
  Orientation(pb::Orientation* orientation, std::shared_ptr<IParentReference> reference);
  ~Orientation() override;
  Orientation(const Orientation&) = default;

  void set(double roll, double pitch, double yaw);
  double roll() const { return getTypedMessage().roll(); }
  double pitch() const { return getTypedMessage().pitch(); }
  double yaw() const { return getTypedMessage().yaw(); }
};

}  // namespace ovix::pb_objects
