/*
 * Forwards the message pointer and parent reference to the base and writes all three angles
 * through the typed message, keeping no copy of its own.
 */
#include "ovix/Orientation.h"

namespace ovix::pb_objects {

Orientation::Orientation(pb::Orientation* orientation, std::shared_ptr<IParentReference> reference)
    : TObjectMessageBase(orientation, std::move(reference)) {}

Orientation::~Orientation() = default;

void Orientation::set(double roll, double pitch, double yaw) {
  pb::Orientation& orientation = getTypedMessage();
  orientation.set_roll(roll);
  orientation.set_pitch(pitch);
  orientation.set_yaw(yaw);
}

}  // namespace ovix::pb_objects
