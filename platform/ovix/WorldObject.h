#pragma once

#include <cstdint>
#include <string>

#include "objectmodel/ObjectInterfaces.h"
#include "worldmodel.pb.h"

namespace ovix::pb_objects {

class Experiment;

// A view over a pb::WorldObject of an experiment's world model; the experiment
// owns it.
class OVIX_API WorldObject : public virtual IUniqueId, public virtual IUniqueName {
 public:
  WorldObject(pb::WorldObject* worldObject, Experiment* experiment);
  ~WorldObject() override;

  // True while the message is in its experiment's world model.
  bool isValid() const override;
  int32_t getUniqueId() const override;
  const std::string& getUniqueName() const override;

  bool canHaveSensor() const;
  const Experiment& getExperiment() const { return *experiment; }
  Experiment& getExperiment() { return *experiment; }
  const pb::WorldObject& getWorldObject() const { return *worldObject; }

 private:
  pb::WorldObject* worldObject;  // owned by the experiment's world model
  Experiment* experiment;        // not owned
};

}  // namespace ovix::pb_objects
