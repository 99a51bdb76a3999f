#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "objectmodel/IObject.h"
#include "objectmodel/TypeName.h"
#include "zel/Log.h"

namespace ovix {

// A counted reference that may hang below a parent reference.
class OVIX_API IRefCountPtr {
 public:
  virtual ~IRefCountPtr();
  // Takes one reference; with propagate, on every ancestor as well.
  virtual void addRef(bool propagate) = 0;
  // Drops one reference (destroying the handle at 0); with propagate, on every
  // ancestor as well.
  virtual void release(bool propagate) = 0;
  // Null for a root handle.
  virtual IRefCountPtr* getParent() const = 0;
  virtual int64_t getRefCount() const = 0;
  virtual std::string toString() const = 0;
};

// A reference-counted pointer to an object. A root handle (no parent) owns its
// object; a handle below a parent never does, and keeps its ancestors alive:
// each reference held on it is also counted on every ancestor. Handles are made
// with new and destroy themselves when their count reaches 0. Not thread-safe.
template <class T>
class OVIX_API RefCountPtr : public IRefCountPtr {
 public:
  // Starts with a count of 1, which belongs to the caller; takes one reference
  // on every ancestor.
  RefCountPtr(T* object, IRefCountPtr* parent);
  ~RefCountPtr() override;
  RefCountPtr(const RefCountPtr&) = delete;
  RefCountPtr& operator=(const RefCountPtr&) = delete;

  void addRef(bool propagate) override;
  void release(bool propagate) override;
  IRefCountPtr* getParent() const override;
  int64_t getRefCount() const override;
  // "[" + the object's address + "]".
  std::string toString() const override;

  // The object; throws std::runtime_error when it is null or no longer valid.
  T* getObject() const;
  // "nullptr", or the object's dynamic type name in single quotes.
  std::string describeObject() const;
  // The object as a U; throws std::runtime_error when it is not one.
  template <class U>
  U& getObjectAs() const;

 private:
  T* object;
  IRefCountPtr* parent;  // not owned
  int64_t refCount;
  bool ownsObject;
  zel::Log log{"RefCount", "default"};  // nothing writes to it
};

template <class T>
template <class U>
U& RefCountPtr<T>::getObjectAs() const {
  T* target = getObject();
  try {
    return dynamic_cast<U&>(*target);
  } catch (const std::bad_cast& failure) {
    throw std::runtime_error("Cannot get object of " + describeObject() + " as '" +
                             pb_objects::typeName(typeid(U)) + "'. " + failure.what());
  }
}

extern template class RefCountPtr<pb_objects::IObject>;

}  // namespace ovix
