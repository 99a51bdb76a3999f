#pragma once

#include "objectmodel/Api.h"

namespace ovix::pb_objects {

// Root of every object of the experiment object model that a handle can hold.
class OVIX_API IObject {
 public:
  virtual ~IObject();
  // Whether the object may still be used; a wrapper answers false once its
  // message has left the experiment.
  virtual bool isValid() const = 0;
};

}  // namespace ovix::pb_objects
