#include "objectmodel/RefCountPtr.h"

#include <sstream>

namespace ovix {

namespace {

// Calls visit on every ancestor, reading each one's parent before the visit,
// since releasing an ancestor may destroy it.
template <class Visit>
void forEachAncestor(IRefCountPtr* first, Visit visit) {
  for (IRefCountPtr* ancestor = first; ancestor != nullptr;) {
    IRefCountPtr* next = ancestor->getParent();
    visit(*ancestor);
    ancestor = next;
  }
}

}  // namespace

IRefCountPtr::~IRefCountPtr() = default;

template <class T>
RefCountPtr<T>::RefCountPtr(T* object_, IRefCountPtr* parent_)
    : object(object_), parent(parent_), refCount(0), ownsObject(parent_ == nullptr) {
  forEachAncestor(parent, [](IRefCountPtr& ancestor) { ancestor.addRef(false); });
  ++refCount;
}

template <class T>
RefCountPtr<T>::~RefCountPtr() {
  if (ownsObject) delete object;
}

template <class T>
void RefCountPtr<T>::addRef(bool propagate) {
  if (propagate) forEachAncestor(parent, [](IRefCountPtr& ancestor) { ancestor.addRef(false); });
  ++refCount;
}

template <class T>
void RefCountPtr<T>::release(bool propagate) {
  IRefCountPtr* rememberedParent = parent;
  if (--refCount == 0) delete this;
  if (propagate) {
    forEachAncestor(rememberedParent, [](IRefCountPtr& ancestor) { ancestor.release(false); });
  }
}

template <class T>
IRefCountPtr* RefCountPtr<T>::getParent() const {
  return parent;
}

template <class T>
int64_t RefCountPtr<T>::getRefCount() const {
  return refCount;
}

template <class T>
std::string RefCountPtr<T>::toString() const {
  std::ostringstream text;
  text << "[" << static_cast<const void*>(object) << "]";
  return text.str();
}

template <class T>
T* RefCountPtr<T>::getObject() const {
  if (object == nullptr) throw std::runtime_error("Cannot get nullptr object");
  if (!object->isValid()) {
    throw std::runtime_error("Cannot get object of " + describeObject() +
                             ". Object is no longer valid");
  }
  return object;
}

template <class T>
std::string RefCountPtr<T>::describeObject() const {
  if (object == nullptr) return "nullptr";
  return "'" + pb_objects::typeName(typeid(*object)) + "'";
}

template class RefCountPtr<pb_objects::IObject>;

}  // namespace ovix
