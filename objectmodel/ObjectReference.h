#pragma once

#include <stdexcept>
#include <string>

#include "objectmodel/RefCountPtr.h"
#include "velorin/ObjectTypes.h"

namespace ovix::pb_objects {

// A counted reference to an object-model object.
class OVIX_API ObjectReference : public RefCountPtr<IObject> {
 public:
  using RefCountPtr<IObject>::RefCountPtr;
  ~ObjectReference() override;
};

}  // namespace ovix::pb_objects

// The object handle that crosses the exported C functions.
struct OVIX_API velorin_object_t : ovix::pb_objects::ObjectReference {
  using ovix::pb_objects::ObjectReference::ObjectReference;
  ~velorin_object_t() override;
};

namespace ovix::pb_objects {

// The handle a caller passed; throws std::invalid_argument for a null pointer.
OVIX_API velorin_object_t& requireHandle(velorin_object_t* handle);

// The object of the handle a caller passed, as a T: requireHandle, then the
// guarded downcast of getObjectAs.
template <class T>
T& objectAs(velorin_object_t* handle) {
  return requireHandle(handle).getObjectAs<T>();
}

// The out-parameter a caller passed; throws std::invalid_argument for a null
// pointer, naming the parameter.
template <class T>
T& requireOut(T* out, const char* name) {
  if (out == nullptr) {
    throw std::invalid_argument(std::string("Output parameter ") + name + " is nullptr");
  }
  return *out;
}

}  // namespace ovix::pb_objects
