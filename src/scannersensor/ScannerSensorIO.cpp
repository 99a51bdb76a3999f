#include "scannersensor/ScannerSensorIO.h"

#include <cstring>
#include <stdexcept>

#include "velorin/ScannerSensorMessage.h"

namespace scannersensor {

namespace {

constexpr ovixio::IOvixIO::Priority kOutputPriority = 30;

// Writes one record per object result, beam by beam, until `limit` records are written;
// returns how many were written.
std::size_t writeRecords(const pb::ScannerSensorResult& result,
                         VELORIN_SCANNERSENSOR_MESSAGE* records, std::size_t limit) {
  const double timestamp = result.simulationtime().timestamp();
  std::size_t written = 0;
  for (const pb::BeamResult& beam : result.beamresult()) {
    const auto beamId = static_cast<std::uint32_t>(beam.beamid());
    for (const pb::ObjectResult& object : beam.objectresult()) {
      if (written == limit) return written;
      const pb::SphericalAngle& detection = object.detectionangle();
      const pb::SphericalAngle& incidence = object.incidenceangle();
      const pb::Vector3d& translation = object.dopplervelocitytranslation();
      const pb::Vector3d& rotation = object.dopplervelocityrotation();
      records[written++] = VELORIN_SCANNERSENSOR_MESSAGE{
          1,
          {0, 0, 0, 0, 0, 0, 0},
          timestamp,
          beamId,
          {0, 0, 0, 0},
          object.range(),
          object.dopplervelocity(),
          detection.azimuth(),
          detection.elevation(),
          static_cast<std::uint32_t>(object.numericalid()),
          static_cast<std::uint32_t>(object.objecttypeid()),
          object.returnflux(),
          incidence.azimuth(),
          incidence.elevation(),
          translation.x(),
          translation.y(),
          translation.z(),
          rotation.x(),
          rotation.y(),
          rotation.z(),
      };
    }
  }
  return written;
}

// The message every step of the thread parses its result into.
pb::ScannerSensorResult& stepResult() {
  thread_local pb::ScannerSensorResult parsed;
  return parsed;
}

}  // namespace

ScannerSensorIO::ScannerSensorIO(const std::string& name) : ovixio::OvixIO(name) {}

ScannerSensorIO::~ScannerSensorIO() = default;

ovixio::IOvixIO::Priority ScannerSensorIO::getPriority() const { return kOutputPriority; }

void ScannerSensorIO::update(const std::vector<void*>& ports) {
  requireDataProvider();
  if (ports.empty() || ports.front() == nullptr) {
    throw std::runtime_error("ScannerSensorIO::update(): No output port memory");
  }
  auto* records = static_cast<VELORIN_SCANNERSENSOR_MESSAGE*>(ports.front());
  const auto limit = static_cast<std::size_t>(maxRecords);
  pb::ScannerSensorResult& parsed = stepResult();
  try {
    resultBytes = readSharedFromDataInterface(dataInterfaceIndex);
    parseMessage(dataInterfaceIndex, *resultBytes, parsed);
  } catch (...) {
    std::memset(records, 0, limit * sizeof *records);
    throw;
  }
  const std::size_t written = writeRecords(parsed, records, limit);
  std::memset(records + written, 0, (limit - written) * sizeof *records);
}

void ScannerSensorIO::finalize() {}

void ScannerSensorIO::serialize(std::string& /*state*/) {}

std::int32_t ScannerSensorIO::getMaxRecords() const { return maxRecords; }

int ScannerSensorIO::getDataInterfaceIndex() const { return dataInterfaceIndex; }

const pb::ScannerSensorResult& ScannerSensorIO::getResult() const {
  if (resultBytes != nullptr) {
    parse(*resultBytes, result);  // cleared when they do not parse, as the step found them
    resultBytes.reset();
  }
  return result;
}

}  // namespace scannersensor
