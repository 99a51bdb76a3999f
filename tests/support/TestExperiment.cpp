/*
 * Sets up the experiment that editing tests work on, fills it with world objects and gives access
 * to its lidar model.
 */
#include "support/TestExperiment.h"

namespace test_support {

std::unique_ptr<ovix::pb_objects::Experiment> makeExperiment() {
  auto experiment = std::make_unique<ovix::pb_objects::Experiment>();
  // lidarModel looks the model up by this same name, so the two strings must stay equal.
  experiment->getDataModels().addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>());
  return experiment;
}

ovix::pb_objects::WorldObject& addWorldObject(ovix::pb_objects::Experiment& experiment,
                                              const std::string& name, bool canHaveSensor,
                                              const std::vector<int>& holders) {
  pb::WorldObject object;
  object.set_name(name);
  object.set_canhavesensor(canHaveSensor);
  object.mutable_dimensions()->set_x(4);
  object.mutable_dimensions()->set_y(2);
  object.mutable_dimensions()->set_z(1.5);
  for (int holder : holders) object.add_sensorholders(holder);
  return experiment.addWorldObject(object);
}

pb::LidarModel& lidarModel(ovix::pb_objects::Experiment& experiment) {
  // The cast is to a reference, so a model of another type throws std::bad_cast instead of giving
  // null.
  return dynamic_cast<pb::LidarModel&>(experiment.getDataModels().getDataModel("ovix/lidarmodel"));
}

}  // namespace test_support
