#include "objectmodel/ObjectMessageBase.h"

namespace ovix::pb_objects {

ObjectMessageBase::ObjectMessageBase(google::protobuf::Message* message_,
                                     std::shared_ptr<IParentReference> parentReference_)
    : message(message_),
      parentReference(std::move(parentReference_)),
      lifetime(MessageLifetime::of(message_)) {}

ObjectMessageBase::~ObjectMessageBase() = default;

bool ObjectMessageBase::isValid() const {
  // The lifetime first: only a message that was not removed may be looked for.
  return !lifetime->hasEnded() && parentReference->hasChild(message);
}

bool ObjectMessageBase::isEqual(const IComparable& other) const {
  const auto* wrapper = dynamic_cast<const ObjectMessageBase*>(&other);
  return wrapper != nullptr && wrapper->message == message;
}

void ObjectMessageBase::removeMessage() const { parentReference->removeChild(message); }

}  // namespace ovix::pb_objects
