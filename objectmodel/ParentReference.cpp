#include "objectmodel/ParentReference.h"

namespace ovix::pb_objects {

IParentReference::~IParentReference() = default;

MessageParentReference::MessageParentReference(google::protobuf::Message* parentMessage_)
    : parentMessage(parentMessage_) {}

MessageParentReference::~MessageParentReference() = default;

google::protobuf::Message* MessageParentReference::getParentMessage() const {
  return parentMessage;
}

bool MessageParentReference::hasChild(const google::protobuf::Message*) {
  throw std::logic_error("MessageParentReference::hasChild not implemented yet");
}

void MessageParentReference::removeChild(const google::protobuf::Message*) {
  throw std::logic_error("MessageParentReference::removeChild not implemented yet");
}

}  // namespace ovix::pb_objects
