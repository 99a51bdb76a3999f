#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "objectmodel/Api.h"
#include "velorin/ObjectTypes.h"

namespace ovix::pb_objects {
class Experiment;
}

// The host runtime's generic object functions. They reach an object only
// through the object-model interfaces its handle holds, so they work on any
// plug-in's objects. Each returns the code of ovix::exceptionToErrorCode
// (ovix/ErrorCodes.h): 0 on success; a null handle or out-parameter, an invalid
// object or one that lacks the interface is an error code. Out-parameters are
// written only on success.
extern "C" {

// The field of view of a symmetric beam (ISymmetricBeam): its beam angle,
// radians.
OVIX_API int32_t velorin_object_get_fov(velorin_object_t* object, double* fov);
OVIX_API int32_t velorin_object_set_fov(velorin_object_t* object, double fov);
// Range of a beam (IBeam), metres; the object decides what it accepts.
OVIX_API int32_t velorin_object_get_range(velorin_object_t* object, double* range);
OVIX_API int32_t velorin_object_set_range(velorin_object_t* object, double range);
// Pose relative to its world object (IPose).
OVIX_API int32_t velorin_object_get_pose(velorin_object_t* object, velorin_pose_t* pose);
// Copies the unique name (IUniqueName) with its terminating NUL into buffer of
// bufferSize bytes; a buffer too small is an error and stays untouched.
OVIX_API int32_t velorin_object_get_name(velorin_object_t* object, char* buffer, size_t bufferSize);
OVIX_API int32_t velorin_object_get_unique_id(velorin_object_t* object, int32_t* uniqueId);
// Takes the object out of its experiment (IRemovable); handles over it stay
// and report it as no longer valid.
OVIX_API int32_t velorin_object_remove(velorin_object_t* object);
// Moves the object to another world object (IAttachedToWorldObject).
OVIX_API int32_t velorin_object_attach_to_worldobject(velorin_object_t* object,
                                                      velorin_object_t* worldObject);
// A copy on the world object, as a new root handle with one reference.
OVIX_API int32_t velorin_object_copy_to_worldobject(velorin_object_t* object,
                                                    velorin_object_t* worldObject,
                                                    velorin_object_t** copy);

// Drops the caller's reference on a handle (and on its ancestors); the handle
// is destroyed at 0, and a root handle destroys its object with it.
OVIX_API int32_t velorin_object_release(velorin_object_t* handle);

// Number of items of a list handle.
OVIX_API int32_t velorin_list_get_size(velorin_object_t* list, int32_t* size);
// A handle over item index (0 .. size-1) of a list, below the list's handle:
// it keeps the list alive and holds one reference for the caller.
OVIX_API int32_t velorin_list_get_item(velorin_object_t* list, int32_t index,
                                       velorin_object_t** item);

// A handle over the world object of that unique id, below the experiment's
// handle: it keeps the experiment alive and holds one reference for the caller.
OVIX_API int32_t velorin_experiment_get_worldobject(velorin_object_t* experiment, int32_t uniqueId,
                                                    velorin_object_t** worldObject);
}

namespace host {

// A root handle that owns the experiment, with one reference for the caller.
// Release handles of the experiment's sensors before the experiment itself.
OVIX_API velorin_object_t* createExperimentHandle(
    std::unique_ptr<ovix::pb_objects::Experiment> experiment);

}  // namespace host
