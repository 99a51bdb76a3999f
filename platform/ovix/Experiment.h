#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/IObject.h"
#include "ovix/DataModelSet.h"
#include "ovix/ExperimentIndex.h"
#include "worldmodel.pb.h"

namespace ovix {

// Data-object name of an experiment's pb::WorldModel; also
// ProtobufBundle::getWorldModelDataObjectName.
OVIX_API extern const std::string kWorldModelDataObjectName;  // "ovix/worldmodel"

}  // namespace ovix

namespace ovix::pb_objects {

class WorldObject;

// An experiment being edited: its data models (the world model among them) and
// the wrappers of its world objects, which it owns.
//
// Unique ids are shared by everything in the experiment: a new id is one above
// every "uniqueID" field present anywhere in the data models and every id
// handed out before. Unique names are those of sensors: a name is taken when a
// pb::SensorBase anywhere in the data models carries it. Numbered names are the
// name's stem (without a trailing "_<digits>") plus "_<n>", with the smallest
// n >= 1 that is free.
//
// Ids and names are looked up in an index of the data models (ExperimentIndex).
// It follows the experiment's own changes, the changes reported to it, and any
// model handed out through DataModelSet::getDataModel. Code that takes a model
// through DataModelSet::getReportedDataModel, or changes a message through a
// sensor object, reports every element it adds, changes or deletes.
class OVIX_API Experiment : public virtual IObject {
 public:
  // An experiment holding only an empty world model.
  Experiment();
  ~Experiment() override;
  Experiment(const Experiment&) = delete;
  Experiment& operator=(const Experiment&) = delete;

  bool isValid() const override;

  virtual const DataModelSet& getDataModels() const;
  virtual DataModelSet& getDataModels();

  // Throws std::runtime_error when no id is left below the int32 maximum.
  virtual int32_t createUniqueId() const;
  // A sensor name not yet taken. With alwaysNumbered false, base itself when it
  // is free; otherwise (and always with alwaysNumbered) a numbered name.
  virtual std::string createUniqueName(const std::string& base, bool alwaysNumbered) const;
  // The name a sensor now called current may take when requested: requested
  // when no other sensor carries it, else a numbered form of it.
  virtual std::string createUniqueRename(const std::string& current,
                                         const std::string& requested) const;

  // After element, an element of one of the data model's own message fields (a
  // sensor of a sensor model, say), was added or changed in place.
  void reportChanged(const std::string& model, const google::protobuf::Message& element) const;
  // Before element is deleted from the data model.
  void reportRemoving(const std::string& model, const google::protobuf::Message* element) const;

  const pb::WorldModel& getWorldModel() const;
  // Appends a copy of worldObject to the world model. An absent or taken
  // unique id is replaced by a new one.
  WorldObject& addWorldObject(const pb::WorldObject& worldObject);
  // Null when the experiment has no world object of that id.
  WorldObject* findWorldObject(int32_t uniqueId);

 private:
  pb::WorldModel& mutableWorldModel();

  DataModelSet dataModels;
  std::vector<std::unique_ptr<WorldObject>> worldObjects;
  mutable int32_t lastUniqueId = 0;
  mutable ExperimentIndex index{dataModels};
};

}  // namespace ovix::pb_objects
