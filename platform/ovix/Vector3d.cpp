/*
 * Hands the message pointer and parent reference to the base class, then writes coordinates
 * straight into the message that getTypedMessage returns.
 */
#include "ovix/Vector3d.h"

namespace ovix::pb_objects {

Vector3d::Vector3d(pb::Vector3d* vector, std::shared_ptr<IParentReference> reference)
    : TObjectMessageBase(vector, std::move(reference)) {}

Vector3d::~Vector3d() = default;

void Vector3d::set(double x, double y, double z) {
  pb::Vector3d& vector = getTypedMessage();
  vector.set_x(x);
  vector.set_y(y);
  vector.set_z(z);
}

Position::~Position() = default;

}  // namespace ovix::pb_objects
