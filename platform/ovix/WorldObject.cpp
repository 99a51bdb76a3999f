/*
 * Answers questions about one world object by reading its protobuf message at each call.
 */
#include "ovix/WorldObject.h"

#include <algorithm>

#include "ovix/Experiment.h"

namespace ovix::pb_objects {

WorldObject::WorldObject(pb::WorldObject* worldObject_, Experiment* experiment_)
    : worldObject(worldObject_), experiment(experiment_) {}

WorldObject::~WorldObject() = default;

// Compares addresses, not ids or contents: worldObject itself is not dereferenced, and an equal
// copy elsewhere does not count. The scan is linear in the number of world objects.
bool WorldObject::isValid() const {
  const auto& list = experiment->getWorldModel().worldobject();
  return std::any_of(list.begin(), list.end(),
                     [this](const pb::WorldObject& entry) { return &entry == worldObject; });
}

int32_t WorldObject::getUniqueId() const { return worldObject->uniqueid(); }

const std::string& WorldObject::getUniqueName() const { return worldObject->name(); }

bool WorldObject::canHaveSensor() const { return worldObject->canhavesensor(); }

}  // namespace ovix::pb_objects
