/*
 * Turns a lidar unit's two parameters into a read-only registration on one sensor's entry in the
 * lidar result model.
 */
#include "lidar/LidarSensorOutput.h"

#include <stdexcept>

#include "lidar/LidarNames.h"
#include "scannersensor/ParameterConversion.h"

namespace {

const char* const kResultKeyFormat = "sensorResult:uniqueID=%d";

}  // namespace

LidarSensorOutput::LidarSensorOutput(const std::string& name) : ScannerSensorIO(name) {}

LidarSensorOutput::~LidarSensorOutput() = default;

void LidarSensorOutput::registerDataInterfaces(const ovixio::OvixIOParameters& parameters) {
  if (parameters.getSize() < 2) throw std::runtime_error("Invalid number of parameters given.");
  const std::int32_t id = scannersensor::truncateToInt32(parameters.getValue(0), "unique id");
  const std::int32_t records = scannersensor::truncateToRecordCount(parameters.getValue(1));
  int index = -1;
  registerDataInterface(lidar::kLidarResultModelName, replaceValueInString(kResultKeyFormat, id),
                        true, false, &index);
  // Members are assigned last, after each call that can throw, so a failure leaves the old values.
  // Parameters {7.9, 3.2} register "sensorResult:uniqueID=7" with 3 records.
  maxRecords = records;
  dataInterfaceIndex = index;
}
