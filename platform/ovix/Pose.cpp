#include "ovix/Pose.h"

#include <google/protobuf/util/message_differencer.h>

namespace ovix::pb_objects {

namespace {

// The parent reference that the pose's two parts share.
std::shared_ptr<IParentReference> partsReference(pb::Pose* pose) {
  return std::make_shared<MessageParentReference>(pose);
}

}  // namespace

Pose::Pose(pb::Pose* pose, std::shared_ptr<IParentReference> reference)
    : TObjectMessageBase(pose, std::move(reference)),
      orientationWrapper(pose->mutable_orientation(), partsReference(pose)),
      positionWrapper(pose->mutable_position(), orientationWrapper.getParentReference()) {}

Pose::~Pose() = default;

bool Pose::isEqual(const IComparable& other) const {
  const auto* pose = dynamic_cast<const Pose*>(&other);
  if (pose == nullptr) return false;
  using google::protobuf::util::MessageDifferencer;
  return MessageDifferencer::Equivalent(position().getTypedMessage(),
                                        pose->position().getTypedMessage()) &&
         MessageDifferencer::Equivalent(orientation().getTypedMessage(),
                                        pose->orientation().getTypedMessage());
}

}  // namespace ovix::pb_objects
