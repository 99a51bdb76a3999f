#pragma once

#include <google/protobuf/message.h>

#include <memory>

#include "objectmodel/MessageLifetime.h"
#include "objectmodel/ObjectInterfaces.h"
#include "objectmodel/ParentReference.h"

namespace ovix::pb_objects {

// Base of every message wrapper: a view over a message that lives in its
// parent, and so in an experiment's data model. It never owns or copies the
// message; copies of a wrapper share its parent reference. It keeps the
// lifetime of the message it was made over, so that a message removed through
// any wrapper stays invalid for it even when a new message later sits at the
// same address.
class OVIX_API ObjectMessageBase : public virtual IObject, public virtual IComparable {
 public:
  ObjectMessageBase(google::protobuf::Message* message,
                    std::shared_ptr<IParentReference> parentReference);
  ~ObjectMessageBase() override;
  ObjectMessageBase(const ObjectMessageBase&) = default;
  ObjectMessageBase& operator=(const ObjectMessageBase&) = default;

  // True while the message it was made over has not been removed and is still
  // a child of its parent.
  bool isValid() const override;
  // True when the other object wraps the very same message.
  bool isEqual(const IComparable& other) const override;
  // Takes the message out of its parent, which destroys it.
  void removeMessage() const;

  const google::protobuf::Message& getMessage() const { return *message; }
  google::protobuf::Message& getMessage() { return *message; }
  const std::shared_ptr<IParentReference>& getParentReference() const { return parentReference; }

 protected:
  google::protobuf::Message* message;  // not owned
  std::shared_ptr<IParentReference> parentReference;

 private:
  std::shared_ptr<const MessageLifetime> lifetime;
};

}  // namespace ovix::pb_objects
