#include "objectmodel/ObjectReference.h"

namespace ovix::pb_objects {

ObjectReference::~ObjectReference() = default;

velorin_object_t& requireHandle(velorin_object_t* handle) {
  if (handle == nullptr) throw std::invalid_argument("Object handle is nullptr");
  return *handle;
}

}  // namespace ovix::pb_objects

velorin_object_t::~velorin_object_t() = default;
