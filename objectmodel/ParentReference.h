#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/repeated_field.h>

#include <stdexcept>

#include "objectmodel/Api.h"
#include "objectmodel/MessageLifetime.h"

namespace ovix::pb_objects {

// Where a wrapped message sits in its parent. Children are compared by
// identity, never by content, and never read: a child that was already
// deleted may be asked about.
class OVIX_API IParentReference {
 public:
  virtual ~IParentReference();
  virtual google::protobuf::Message* getParentMessage() const = 0;
  // Whether that very message object is still a child of the parent.
  virtual bool hasChild(const google::protobuf::Message* child) = 0;
  // Takes that message out of the parent, destroying it.
  virtual void removeChild(const google::protobuf::Message* child) = 0;
};

// A message held as a singular sub-message of its parent. Membership and
// removal are not supported for it: both throw std::logic_error.
class OVIX_API MessageParentReference : public IParentReference {
 public:
  explicit MessageParentReference(google::protobuf::Message* parentMessage);
  ~MessageParentReference() override;

  google::protobuf::Message* getParentMessage() const override;
  bool hasChild(const google::protobuf::Message* child) override;
  void removeChild(const google::protobuf::Message* child) override;

 private:
  google::protobuf::Message* parentMessage;  // not owned
};

// A message held as an element of one of its parent's repeated fields.
template <class T>
class OVIX_API RepeatedFieldParentReference : public MessageParentReference {
 public:
  RepeatedFieldParentReference(google::protobuf::Message* parent,
                               google::protobuf::RepeatedPtrField<T>* field)
      : MessageParentReference(parent), repeatedField(field) {}

  bool hasChild(const google::protobuf::Message* child) override { return indexOf(child) >= 0; }

  // Deletes the element and ends its lifetime, so no wrapper over it becomes
  // valid again; the elements behind it move up by one. Throws
  // std::runtime_error when the message is not in the field.
  void removeChild(const google::protobuf::Message* child) override {
    const int index = indexOf(child);
    if (index < 0) {
      throw std::runtime_error("The message cannot be found in its parent repeated field.");
    }
    MessageLifetime::end(child);
    repeatedField->DeleteSubrange(index, 1);
  }

 private:
  int indexOf(const google::protobuf::Message* child) const {
    for (int i = 0; i < repeatedField->size(); ++i) {
      if (static_cast<const google::protobuf::Message*>(&repeatedField->Get(i)) == child) return i;
    }
    return -1;
  }

  google::protobuf::RepeatedPtrField<T>* repeatedField;  // not owned
};

}  // namespace ovix::pb_objects
