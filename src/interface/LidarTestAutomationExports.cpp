// The exported functions of the test-automation unit: the "Lidar_TA" record and the create and
// port functions it points to.
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "interface/PortFunctions.h"
#include "interface/RuntimeInstanceFactory.h"
#include "interface/SimulationUnit.h"
#include "lidar/LidarTestAutomation.h"
#include "scannersensor/ScannerSensorTAReplay.h"
#include "velorin/LidarUnits.h"
#include "velorin/ScannerSensorTA.h"

namespace {

// Ties the unit's names to its create and port functions. The port text names the same record type
// that velorin_lidar_ta_create_ports allocates, so the two must change together.
const ModuleConfiguration kTestAutomationConfiguration{
    "Lidar_TA",
    "LidarTestAutomation",
    velorin_lidar_ta_create,
    velorin_lidar_ta_create_ports,
    velorin_lidar_ta_free_ports,
    "double p1",
    "VELORIN_SCANNERSENSOR_TA u1[1]",
    1,
};

// The replay object takes ownership of the lidar unit, and the caller sees only the outer IOvixIO.
std::unique_ptr<ovixio::IOvixIO> makeTestAutomationIO(const std::string& name) {
  return std::make_unique<scannersensor::ScannerSensorTAReplay>(
      std::make_unique<sensors::LidarTestAutomation>(name));
}

}  // namespace

ModuleConfiguration velorin_lidar_ta_get_configuration(void) {
  return kTestAutomationConfiguration;
}

void* velorin_lidar_ta_create(const char* name, LogHandler* log, ErrorHandler* error,
                              const char* startSignature, const char* outputSignature) {
  // Hands over makeTestAutomationIO as a function, not a finished object, so building the unit is
  // left to the factory.
  return ovix::createRuntimeInstance(name, log, error, startSignature, outputSignature,
                                     makeTestAutomationIO);
}

void velorin_lidar_ta_create_ports(ovix::SimulationUnit* unit) {
  ovix::runPortFunction(unit, [](ovix::SimulationUnit& target) {
    std::vector<void*>& blocks = target.getPortMemoryList();
    // Room is made first so that push_back cannot throw once the block is allocated, which would
    // leak it.
    blocks.reserve(blocks.size() + 1);
    // Zero-filled: a step before the host fills the record applies nothing.
    void* block = std::calloc(1, sizeof(VELORIN_SCANNERSENSOR_TA));
    if (block == nullptr) throw std::bad_alloc();
    blocks.push_back(block);
  });
}

void velorin_lidar_ta_free_ports(ovix::SimulationUnit* unit) {
  ovix::runPortFunction(unit, [](ovix::SimulationUnit& target) {
    std::vector<void*>& blocks = target.getPortMemoryList();
    if (blocks.empty()) return;
    // Frees the first entry only and keeps its slot, so the list's size is unchanged and a
    // repeated call passes null to free, which does nothing.
    std::free(blocks.front());
    blocks.front() = nullptr;  // the unit's destructor frees the blocks still held
  });
}
