/*
 * Ties an experiment's data models, the wrappers of its world objects and the index of ids and
 * names together. New ids and names are worked out by the index, and additions made here are
 * reported to it, because the world model is taken through getReportedDataModel.
 */
#include "ovix/Experiment.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ovix/WorldObject.h"

namespace ovix {

const std::string kWorldModelDataObjectName = "ovix/worldmodel";

}  // namespace ovix

namespace ovix::pb_objects {

Experiment::Experiment() {
  dataModels.addDataModel(kWorldModelDataObjectName, std::make_unique<pb::WorldModel>());
}

Experiment::~Experiment() = default;

bool Experiment::isValid() const { return true; }

const DataModelSet& Experiment::getDataModels() const { return dataModels; }

DataModelSet& Experiment::getDataModels() { return dataModels; }

int32_t Experiment::createUniqueId() const {
  // An id handed out counts even while nothing carries it: with 7 the largest in the models, two
  // calls in a row give 8 and 9.
  const int32_t largest = std::max(lastUniqueId, index.largestUniqueId());
  if (largest == std::numeric_limits<int32_t>::max()) {
    throw std::runtime_error("No unique id left in the experiment");
  }
  lastUniqueId = largest + 1;
  return lastUniqueId;
}

std::string Experiment::createUniqueName(const std::string& base, bool alwaysNumbered) const {
  return index.uniqueName(base, alwaysNumbered);
}

std::string Experiment::createUniqueRename(const std::string& current,
                                           const std::string& requested) const {
  return index.uniqueRename(current, requested);
}

void Experiment::reportChanged(const std::string& model,
                               const google::protobuf::Message& element) const {
  index.changed(model, element);
}

void Experiment::reportRemoving(const std::string& model,
                                const google::protobuf::Message* element) const {
  index.removing(model, element);
}

const pb::WorldModel& Experiment::getWorldModel() const {
  return dynamic_cast<const pb::WorldModel&>(dataModels.getDataModel(kWorldModelDataObjectName));
}

pb::WorldModel& Experiment::mutableWorldModel() {
  return dynamic_cast<pb::WorldModel&>(dataModels.getReportedDataModel(kWorldModelDataObjectName));
}

WorldObject& Experiment::addWorldObject(const pb::WorldObject& worldObject) {
  // The id is settled before the list grows, so a failure to find one leaves the world model as it
  // was.
  const bool idTaken = !worldObject.has_uniqueid() || findWorldObject(worldObject.uniqueid());
  const int32_t uniqueId = idTaken ? createUniqueId() : worldObject.uniqueid();
  auto& list = *mutableWorldModel().mutable_worldobject();
  pb::WorldObject* added = list.Add();
  try {
    added->CopyFrom(worldObject);
    added->set_uniqueid(uniqueId);
    worldObjects.push_back(std::make_unique<WorldObject>(added, this));
  } catch (...) {
    // If the copy or the wrapper fails, the new element goes again, so none stays behind without a
    // wrapper.
    list.RemoveLast();
    throw;
  }
  // Reported only now, as the index reads the element as it stands and must see its final id.
  index.changed(kWorldModelDataObjectName, *added);
  return *worldObjects.back();
}

WorldObject* Experiment::findWorldObject(int32_t uniqueId) {
  for (const auto& worldObject : worldObjects) {
    if (worldObject->isValid() && worldObject->getUniqueId() == uniqueId) return worldObject.get();
  }
  return nullptr;
}

}  // namespace ovix::pb_objects
