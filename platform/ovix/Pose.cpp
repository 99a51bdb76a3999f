#include "ovix/Pose.h"

#include <google/protobuf/util/message_differencer.h>

namespace ovix::pb_objects {

namespace {

// The wrapper over part, made anew when the part is another message. A part
// read through the const accessors may be a default instance; such a wrapper
// is only handed out as const.
template <class Wrapper, class Message>
Wrapper& wrapperOver(std::optional<Wrapper>& wrapper, const Message& part,
                     const std::shared_ptr<IParentReference>& reference) {
  if (!wrapper || &wrapper->getTypedMessage() != &part) {
    wrapper.emplace(const_cast<Message*>(&part), reference);
  }
  return *wrapper;
}

}  // namespace

Pose::Pose(pb::Pose* pose, std::shared_ptr<IParentReference> reference)
    : TObjectMessageBase(pose, std::move(reference)),
      partsReference(std::make_shared<MessageParentReference>(pose)) {}

Pose::~Pose() = default;

Position& Pose::position() {
  return wrapperOver(positionWrapper, *getTypedMessage().mutable_position(), partsReference);
}

const Position& Pose::position() const {
  return wrapperOver(positionWrapper, getTypedMessage().position(), partsReference);
}

Orientation& Pose::orientation() {
  return wrapperOver(orientationWrapper, *getTypedMessage().mutable_orientation(), partsReference);
}

const Orientation& Pose::orientation() const {
  return wrapperOver(orientationWrapper, getTypedMessage().orientation(), partsReference);
}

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
