#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "host/ObjectFunctions.h"
#include "host/UnitCallbacks.h"
#include "ovix/ErrorCodes.h"
#include "support/PluginLibrary.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/SimulationUnit.h"

// An experiment with a car and one lidar of the editing model on it, made and held through
// handles as a host makes and holds them. The lidar is "Lidar_1" and reports 3 records per step.
class LidarOnCar : public ::testing::Test {
 protected:
  LidarOnCar() {
    auto owned = test_support::makeExperiment();
    experimentObject = owned.get();
    const int32_t carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    experiment = host::createExperimentHandle(std::move(owned));
    EXPECT_EQ(velorin_experiment_get_worldobject(experiment, carId, &car), ovix::kSuccess);
    EXPECT_EQ(exports().velorin_worldobject_create_lidar(car, &lidar), ovix::kSuccess);
    lidarId = settings().sensorbase().uniqueid();
  }

  ~LidarOnCar() override {
    velorin_object_release(lidar);
    velorin_object_release(car);
    velorin_object_release(experiment);
  }

  // The lidar's settings in the experiment.
  pb::ScannerSensor& settings() {
    return *test_support::lidarModel(*experimentObject).mutable_sensor(0)->mutable_scannersensor();
  }

  // A lidar unit for the lidar, owned with its runtime instance; null when creation fails.
  host::UnitPtr createUnit() {
    ovix::SimulationUnit* unit = nullptr;
    EXPECT_EQ(exports().velorin_lidarsensor_create_unit(lidar, &unit), ovix::kSuccess)
        << ovix::lastErrorMessage();
    return host::UnitPtr(ovix::unitInterface(unit));
  }

  ovix::pb_objects::Experiment* experimentObject = nullptr;
  velorin_object_t* experiment = nullptr;
  velorin_object_t* car = nullptr;
  velorin_object_t* lidar = nullptr;
  int32_t lidarId = 0;

 private:
  struct Exports {
    VELORIN_PLUGIN_FUNCTION(velorin_worldobject_create_lidar)
    VELORIN_PLUGIN_FUNCTION(velorin_lidarsensor_create_unit)
  };
  static const Exports& exports() {
    static const Exports loaded;
    return loaded;
  }
};
