// The exported run-time functions of the lidar unit: the configuration list and the "Lidar"
// record, the unit factory, and the create and port functions the record points to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "interface/PortFunctions.h"
#include "interface/RuntimeInstanceFactory.h"
#include "interface/SimulationUnit.h"
#include "lidar/LidarSensor.h"
#include "lidar/LidarSensorOutput.h"
#include "objectmodel/ObjectReference.h"
#include "ovix/ErrorCodes.h"
#include "scannersensor/ParameterConversion.h"
#include "scannersensor/ScannerSensorReplay.h"
#include "velorin/LidarUnits.h"

namespace {

const ModuleConfiguration kLidarConfiguration{
    "Lidar",
    "LidarSensorOutput",
    velorin_lidar_create,
    velorin_lidar_create_ports,
    velorin_lidar_free_ports,
    "double p1, double p2",
    "VELORIN_SCANNERSENSOR_MESSAGE y1[p2]",
    0,
};

// The unit's parameters are {unique id, record count}.
constexpr std::size_t kRecordCountParameter = 1;

std::unique_ptr<ovixio::IOvixIO> makeLidarIO(const std::string& name) {
  return std::make_unique<replay::ScannerSensorReplay>(std::make_unique<LidarSensorOutput>(name));
}

}  // namespace

const std::vector<ModuleConfiguration>* velorin_get_module_configurations() {
  try {
    static const std::vector<ModuleConfiguration> configurations{
        velorin_lidar_get_configuration(), velorin_lidar_ta_get_configuration()};
    return &configurations;
  } catch (...) {
    return nullptr;  // out of memory at the first call; a later call tries again
  }
}

ModuleConfiguration velorin_lidar_get_configuration(void) { return kLidarConfiguration; }

int32_t velorin_lidarsensor_create_unit(velorin_object_t* lidar, ovix::SimulationUnit** unit) {
  return ovix::exceptionToErrorCode([&] {
    const auto& sensor = ovix::pb_objects::objectAs<lidar::pb_objects::LidarSensor>(lidar);
    ovix::SimulationUnit*& out = ovix::pb_objects::requireOut(unit, "unit");
    ovixio::OvixIOParameters parameters;
    parameters.addValue(sensor.getUniqueId());
    parameters.addValue(sensor.getRecordCount());
    std::unique_ptr<ovix::SimulationUnit> created = ovix::createSimulationUnit(
        sensor.getUniqueName(), kLidarConfiguration, std::move(parameters));
    out = created.release();
  });
}

void* velorin_lidar_create(const char* name, LogHandler* log, ErrorHandler* error,
                           const char* startSignature, const char* outputSignature) {
  return ovix::createRuntimeInstance(name, log, error, startSignature, outputSignature,
                                     makeLidarIO);
}

void velorin_lidar_create_ports(ovix::SimulationUnit* unit) {
  ovix::runPortFunction(unit, [](ovix::SimulationUnit& target) {
    const double count = target.getParameters().getValue(kRecordCountParameter);
    // The output IO takes its record count from the same parameter at start; the unit refuses
    // to start or step once the parameter no longer matches this block.
    target.addOutputPort(scannersensor::truncateToLow32Bits(count, "parameter", "record count"),
                         kRecordCountParameter);
  });
}

void velorin_lidar_free_ports(ovix::SimulationUnit* unit) {
  ovix::runPortFunction(unit, [](ovix::SimulationUnit& target) { target.freePortMemory(0); });
}
