#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "ovix/Experiment.h"
#include "ovix/WorldObject.h"

// Experiments for tests: the platform's experiment with an empty lidar model
// under "ovix/lidarmodel", as the host sets it up for editing.
namespace test_support {

std::unique_ptr<ovix::pb_objects::Experiment> makeExperiment();

// A world object of 4 x 2 x 1.5 metres offering the given sensor holders.
ovix::pb_objects::WorldObject& addWorldObject(ovix::pb_objects::Experiment& experiment,
                                              const std::string& name, bool canHaveSensor,
                                              const std::vector<int>& holders = {0, 7});

pb::LidarModel& lidarModel(ovix::pb_objects::Experiment& experiment);

}  // namespace test_support
