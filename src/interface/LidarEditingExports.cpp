// The exported editing functions: the working ones resolve their handles, call
// into the lidar wrapper and report through ovix::exceptionToErrorCode; the rest
// pass their call on to the host's libraries untouched.
#include "velorin/LidarEditing.h"

#include <memory>

#include "host/ObjectFunctions.h"
#include "host/ScannerSensorFunctions.h"
#include "lidar/LidarSensor.h"
#include "objectmodel/ObjectList.h"
#include "objectmodel/ObjectReference.h"
#include "ovix/ErrorCodes.h"
#include "ovix/Experiment.h"
#include "ovix/WorldObject.h"

namespace {

using lidar::pb_objects::LidarSensor;
using ovix::pb_objects::objectAs;
using ovix::pb_objects::requireOut;

// A new root handle over objects, stored in out.
void storeList(std::vector<std::unique_ptr<ovix::pb_objects::IObject>> objects,
               velorin_object_t*& out) {
  // The unique_ptr keeps ownership until the handle exists: if the handle's allocation throws, the
  // list is freed and out stays unwritten. Releasing earlier would leak the list in that case.
  auto list = std::make_unique<ovix::pb_objects::ObjectList>(std::move(objects));
  out = new velorin_object_t(list.get(), nullptr);
  list.release();
}

}  // namespace

int32_t velorin_experiment_get_lidar_list(velorin_object_t* experiment, velorin_object_t** list) {
  return ovix::exceptionToErrorCode([&] {
    // Both arguments are resolved before the sensors are collected, so an exception from either
    // one ends the call with no list built.
    auto& owner = objectAs<ovix::pb_objects::Experiment>(experiment);
    velorin_object_t*& out = requireOut(list, "list");
    storeList(lidar::pb_objects::getLidarSensorObjects(owner), out);
  });
}

int32_t velorin_worldobject_create_lidar(velorin_object_t* worldObject, velorin_object_t** lidar) {
  return ovix::exceptionToErrorCode([&] {
    auto& target = objectAs<ovix::pb_objects::WorldObject>(worldObject);
    // Comes before createLidarSensor, so that a refused out pointer ends the call while the world
    // model still has no new lidar to undo.
    velorin_object_t*& out = requireOut(lidar, "lidar");
    std::unique_ptr<LidarSensor> created = lidar::pb_objects::createLidarSensor(target);
    try {
      out = new velorin_object_t(created.get(), nullptr);
    } catch (...) {
      created->remove();  // a lidar the caller cannot reach would only linger
      throw;
    }
    // The handle refers to the object from here on; without this release the unique_ptr would
    // destroy it at the end of the lambda and leave the handle dangling.
    created.release();
  });
}

int32_t velorin_worldobject_get_attached_lidar_list(velorin_object_t* worldObject,
                                                    velorin_object_t** list) {
  // Takes the same steps as velorin_experiment_get_lidar_list, but starts from a world object
  // instead of an experiment.
  return ovix::exceptionToErrorCode([&] {
    auto& target = objectAs<ovix::pb_objects::WorldObject>(worldObject);
    velorin_object_t*& out = requireOut(list, "list");
    storeList(lidar::pb_objects::getAttachedLidarSensorObjects(target), out);
  });
}

int32_t velorin_lidar_get_max_detectable_objects(velorin_object_t* lidar, int32_t* count) {
  return ovix::exceptionToErrorCode([&] {
    // Read before the out pointer is resolved, so if both arguments are refused, the error
    // reported is the one for the lidar.
    const int32_t value = objectAs<LidarSensor>(lidar).getScannerSensor().maxdetectableobjects();
    requireOut(count, "count") = value;
  });
}

// The count is stored as given, with no range check here; velorin_lidar_get_output_size later uses
// it as a factor.
int32_t velorin_lidar_set_max_detectable_objects(velorin_object_t* lidar, int32_t count) {
  return ovix::exceptionToErrorCode(
      [&] { objectAs<LidarSensor>(lidar).mutableScannerSensor().set_maxdetectableobjects(count); });
}

int32_t velorin_lidar_get_output_size(velorin_object_t* lidar, int32_t* size) {
  return ovix::exceptionToErrorCode([&] {
    const LidarSensor& sensor = objectAs<LidarSensor>(lidar);
    // Both factors become unsigned before the multiplication, because signed overflow is undefined
    // in C++ while unsigned arithmetic wraps. With 100 objects and a cell size of 48 the result is
    // 4800. With 50,000,000 objects the product 2,400,000,000 still fits 32 unsigned bits but
    // reads back as -1,894,967,296.
    const auto maxObjects = static_cast<uint32_t>(sensor.getScannerSensor().maxdetectableobjects());
    const auto cellSize = static_cast<uint32_t>(sensor.getScanCellSize());
    // A 32-bit product that wraps, read back as signed.
    const auto product = static_cast<int32_t>(maxObjects * cellSize);
    requireOut(size, "size") = product;
  });
}

// From here on each function hands its arguments and the returned code straight through. There is
// no handle lookup and no exceptionToErrorCode at this level, so argument checks are up to the
// called function.
int32_t velorin_lidar_get_fov(velorin_object_t* lidar, double* fov) {
  return velorin_object_get_fov(lidar, fov);
}

int32_t velorin_lidar_set_fov(velorin_object_t* lidar, double fov) {
  return velorin_object_set_fov(lidar, fov);
}

int32_t velorin_lidar_get_range(velorin_object_t* lidar, double* range) {
  return velorin_object_get_range(lidar, range);
}

int32_t velorin_lidar_set_range(velorin_object_t* lidar, double range) {
  return velorin_object_set_range(lidar, range);
}

int32_t velorin_lidar_get_pose(velorin_object_t* lidar, velorin_pose_t* pose) {
  return velorin_object_get_pose(lidar, pose);
}

int32_t velorin_lidar_get_name(velorin_object_t* lidar, char* buffer, size_t bufferSize) {
  return velorin_object_get_name(lidar, buffer, bufferSize);
}

int32_t velorin_lidar_get_unique_id(velorin_object_t* lidar, int32_t* uniqueId) {
  return velorin_object_get_unique_id(lidar, uniqueId);
}

// Uses the host's general removal, whereas velorin_worldobject_create_lidar calls remove on the
// object itself to undo a creation.
int32_t velorin_lidar_remove(velorin_object_t* lidar) { return velorin_object_remove(lidar); }

int32_t velorin_lidar_attach_to_worldobject(velorin_object_t* lidar,
                                            velorin_object_t* worldObject) {
  return velorin_object_attach_to_worldobject(lidar, worldObject);
}

int32_t velorin_lidar_copy_to_worldobject(velorin_object_t* lidar, velorin_object_t* worldObject,
                                          velorin_object_t** copy) {
  return velorin_object_copy_to_worldobject(lidar, worldObject, copy);
}

// The two beam counts come from the scanner-sensor functions, not from the general object
// functions used above.
int32_t velorin_lidar_get_horizontal_beam_count(velorin_object_t* lidar, int32_t* count) {
  return velorin_scannersensor_get_horizontal_beam_count(lidar, count);
}

int32_t velorin_lidar_get_vertical_beam_count(velorin_object_t* lidar, int32_t* count) {
  return velorin_scannersensor_get_vertical_beam_count(lidar, count);
}
