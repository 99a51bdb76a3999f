/*
 * Lets C callers work on object-model objects: each call resolves a handle to an interface, uses
 * it, and has exceptionToErrorCode turn the outcome into a return code. Handles are resolved
 * before out-parameters, and a value is written only once everything before it has succeeded.
 * Functions that give back a handle make either a root, with a null parent, or a child of the
 * handle the object was reached through. Ownership of a new root's object moves to the handle only
 * after the handle exists.
 */
#include "host/ObjectFunctions.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "objectmodel/ObjectList.h"
#include "objectmodel/ObjectReference.h"
#include "ovix/ErrorCodes.h"
#include "ovix/Experiment.h"
#include "ovix/Pose.h"
#include "ovix/WorldObject.h"

using ovix::exceptionToErrorCode;
using ovix::pb_objects::objectAs;
using ovix::pb_objects::requireHandle;
using ovix::pb_objects::requireOut;

namespace om = ovix::pb_objects;

extern "C" {

int32_t velorin_object_get_fov(velorin_object_t* object, double* fov) {
  return exceptionToErrorCode([&] {
    // Read into a local first: a bad handle or a missing interface throws here, before fov is
    // looked at, so the object's error is the one reported when both arguments are bad.
    const double angle = objectAs<om::ISymmetricBeam>(object).getBeamAngle();
    requireOut(fov, "fov") = angle;
  });
}

int32_t velorin_object_set_fov(velorin_object_t* object, double fov) {
  return exceptionToErrorCode([&] { objectAs<om::ISymmetricBeam>(object).setBeamAngle(fov); });
}

int32_t velorin_object_get_range(velorin_object_t* object, double* range) {
  return exceptionToErrorCode([&] {
    const double value = objectAs<om::IBeam>(object).getRange();
    requireOut(range, "range") = value;
  });
}

int32_t velorin_object_set_range(velorin_object_t* object, double range) {
  return exceptionToErrorCode([&] { objectAs<om::IBeam>(object).setRange(range); });
}

int32_t velorin_object_get_pose(velorin_object_t* object, velorin_pose_t* pose) {
  return exceptionToErrorCode([&] {
    // std::as_const restricts the call to a const getPose, so reading a pose cannot go through a
    // mutable accessor.
    const om::Pose& source = std::as_const(objectAs<om::IPose>(object)).getPose();
    velorin_pose_t value{source.position().x(),        source.position().y(),
                         source.position().z(),        source.orientation().roll(),
                         source.orientation().pitch(), source.orientation().yaw()};
    requireOut(pose, "pose") = value;
  });
}

int32_t velorin_object_get_name(velorin_object_t* object, char* buffer, size_t bufferSize) {
  return exceptionToErrorCode([&] {
    const std::string& name = objectAs<om::IUniqueName>(object).getUniqueName();
    char* target = &requireOut(buffer, "buffer");
    // The terminator needs a byte too: a 5-character name takes 6, so a bufferSize of 5 is refused
    // and 6 is enough.
    if (bufferSize <= name.size()) {
      throw std::invalid_argument("Name buffer too small: " + std::to_string(name.size() + 1) +
                                  " bytes needed");
    }
    std::memcpy(target, name.c_str(), name.size() + 1);
  });
}

int32_t velorin_object_get_unique_id(velorin_object_t* object, int32_t* uniqueId) {
  return exceptionToErrorCode([&] {
    const int32_t id = objectAs<om::IUniqueId>(object).getUniqueId();
    requireOut(uniqueId, "uniqueId") = id;
  });
}

int32_t velorin_object_remove(velorin_object_t* object) {
  return exceptionToErrorCode([&] { objectAs<om::IRemovable>(object).remove(); });
}

int32_t velorin_object_attach_to_worldobject(velorin_object_t* object,
                                             velorin_object_t* worldObject) {
  return exceptionToErrorCode([&] {
    auto& attached = objectAs<om::IAttachedToWorldObject>(object);
    // Both handles are resolved before attachTo runs, so a bad worldObject leaves the present
    // attachment alone.
    attached.attachTo(objectAs<om::WorldObject>(worldObject));
  });
}

int32_t velorin_object_copy_to_worldobject(velorin_object_t* object, velorin_object_t* worldObject,
                                           velorin_object_t** copy) {
  return exceptionToErrorCode([&] {
    auto& attached = objectAs<om::IAttachedToWorldObject>(object);
    auto& target = objectAs<om::WorldObject>(worldObject);
    // Checked before copyTo, so a null copy fails before anything is created on the target.
    velorin_object_t*& out = requireOut(copy, "copy");
    std::unique_ptr<om::IAttachedToWorldObject> created = attached.copyTo(target);
    try {
      // If this throws, the assignment never happens and the caller's pointer keeps its old value.
      out = new velorin_object_t(created.get(), nullptr);
    } catch (...) {
      // No handle, no copy: a copy the caller cannot reach would only linger.
      if (auto* removable = dynamic_cast<om::IRemovable*>(created.get())) removable->remove();
      // Unwinding then lets created delete the copy, and the original exception decides the error
      // code.
      throw;
    }
    // The root handle owns the copy from here on; without this the unique_ptr would delete it on
    // return.
    created.release();
  });
}

int32_t velorin_object_release(velorin_object_t* handle) {
  // Uses requireHandle rather than objectAs: no interface is asked for, so one function serves
  // handles of different kinds.
  return exceptionToErrorCode([&] { requireHandle(handle).release(true); });
}

int32_t velorin_list_get_size(velorin_object_t* list, int32_t* size) {
  return exceptionToErrorCode([&] {
    const auto count = objectAs<om::ObjectList>(list).getItems().size();
    requireOut(size, "size") = static_cast<int32_t>(count);
  });
}

int32_t velorin_list_get_item(velorin_object_t* list, int32_t index, velorin_object_t** item) {
  return exceptionToErrorCode([&] {
    const auto& items = objectAs<om::ObjectList>(list).getItems();
    velorin_object_t*& out = requireOut(item, "item");
    // With 3 items, 0 to 2 pass while -1 and 3 throw; an empty list refuses every index.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
      throw std::out_of_range("List index " + std::to_string(index) + " is out of range");
    }
    // The handle gets a raw pointer while the list's smart pointer keeps the item; list is passed
    // as the parent so that the item outlives this handle.
    out = new velorin_object_t(items[static_cast<size_t>(index)].get(), list);
  });
}

int32_t velorin_experiment_get_worldobject(velorin_object_t* experiment, int32_t uniqueId,
                                           velorin_object_t** worldObject) {
  return exceptionToErrorCode([&] {
    om::WorldObject* found = objectAs<om::Experiment>(experiment).findWorldObject(uniqueId);
    velorin_object_t*& out = requireOut(worldObject, "worldObject");
    // An unknown id comes back as null, which becomes an error here so that no handle is made over
    // nothing.
    if (found == nullptr) {
      throw std::invalid_argument("No world object with unique id " + std::to_string(uniqueId));
    }
    out = new velorin_object_t(found, experiment);
  });
}

}  // extern "C"

namespace host {

velorin_object_t* createExperimentHandle(std::unique_ptr<ovix::pb_objects::Experiment> experiment) {
  // The unique_ptr keeps the experiment until the handle exists, so a throwing new still frees it.
  // Exceptions reach the caller here, as there is no error code to carry them.
  auto* handle = new velorin_object_t(experiment.get(), nullptr);
  experiment.release();
  return handle;
}

}  // namespace host
