#include "scannersensor/ScannerSensorIO.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "scannersensor/ParseInBlocks.h"

namespace scannersensor {

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;

constexpr ovixio::IOvixIO::Priority kOutputPriority = 30;

// Bytes of the result handed to the parser at a time: the objects parsed from them (some three
// times their size) and their records stay in the core's own cache until the records are
// written. Smaller blocks measured slower on results that fit the caches, larger ones on results
// that do not.
constexpr int kBlockBytes = 128 * 1024;

// Writes one record per object result, beam by beam, until `limit` records are written, as the
// beams arrive.
class RecordWriter {
 public:
  RecordWriter(Record* records, std::size_t limit, double timestamp)
      : records_(records), limit_(limit), timestamp_(timestamp) {}

  // Writes the records of beams up to `end` (exclusive) that have none yet.
  void add(const google::protobuf::RepeatedPtrField<pb::BeamResult>& beams, int end) {
    // Locals, because a record's byte fields may alias the members as far as the compiler knows.
    std::size_t written = written_;
    const std::size_t limit = limit_;
    const double timestamp = timestamp_;
    Record* const records = records_;
    for (; beams_ < end && written < limit; ++beams_) {
      const pb::BeamResult& beam = beams.Get(beams_);
      const auto beamId = static_cast<std::uint32_t>(beam.beamid());
      for (const pb::ObjectResult& object : beam.objectresult()) {
        if (written == limit) break;
        const pb::SphericalAngle& detection = object.detectionangle();
        const pb::SphericalAngle& incidence = object.incidenceangle();
        const pb::Vector3d& translation = object.dopplervelocitytranslation();
        const pb::Vector3d& rotation = object.dopplervelocityrotation();
        records[written++] = Record{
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
    written_ = written;
  }

  // Gives the records written the time stamp `timestamp`, where they were written with another.
  void setTimestamp(double timestamp) {
    if (std::memcmp(&timestamp, &timestamp_, sizeof timestamp) == 0) return;
    timestamp_ = timestamp;
    for (std::size_t i = 0; i < written_; ++i) records_[i].Timestamp = timestamp;
  }

  std::size_t written() const { return written_; }

 private:
  Record* records_;
  std::size_t limit_;
  double timestamp_;
  int beams_ = 0;
  std::size_t written_ = 0;
};

// The time stamp of a result whose encoding ends in its simulation time, which is where an
// encoder puts it (after the beams, by field number): the field holding just the time stamp as
// 64 bits, little-endian like the records. 0, a result without simulation time, otherwise.
double timestampAtEnd(std::string_view bytes) {
  constexpr auto kLength = static_cast<char>(1 + sizeof(double));
  const char tail[] = {
      static_cast<char>(pb::ScannerSensorResult::kSimulationTimeFieldNumber << 3 | 2), kLength,
      static_cast<char>(pb::SimulationTime::kTimestampFieldNumber << 3 | 1)};
  const std::size_t size = sizeof tail + sizeof(double);
  double timestamp = 0;
  if (bytes.size() >= size &&
      bytes.compare(bytes.size() - size, sizeof tail, std::string_view(tail, sizeof tail)) == 0) {
    std::memcpy(&timestamp, bytes.data() + bytes.size() - sizeof(double), sizeof(double));
  }
  return timestamp;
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
  auto* records = static_cast<Record*>(ports.front());
  const auto limit = static_cast<std::size_t>(maxRecords);
  std::size_t written = 0;
  try {
    resultBytes = readSharedFromDataInterface(dataInterfaceIndex);
    written = readRecords(records, limit);
  } catch (...) {
    std::memset(records, 0, limit * sizeof *records);
    throw;
  }
  std::memset(records + written, 0, (limit - written) * sizeof *records);
}

std::size_t ScannerSensorIO::readRecords(Record* records, std::size_t limit) {
  // Each time the parser asks for more bytes, the records of the beams it has finished are
  // written, while their objects are still in the cache: read back after the whole parse, a large
  // result's objects (some 400 bytes of heap per object result) come from memory a second time.
  // The time stamp comes after the beams in the bytes, so the records take the one the bytes end
  // with and are corrected when the parsed result holds another.
  const std::string& bytes = *resultBytes;
  pb::ScannerSensorResult& parsed = stepResult();
  const auto& beams = parsed.beamresult();
  RecordWriter writer(records, limit, timestampAtEnd(bytes));
  if (!parseInBlocks(bytes, parsed, kBlockBytes, [&] { writer.add(beams, beams.size() - 1); })) {
    // Bytes that do not parse: the base's parse fails the step as every read does. Should it
    // parse them after all, its result is the one written.
    parseMessage(dataInterfaceIndex, bytes, parsed);
    writer = RecordWriter(records, limit, parsed.simulationtime().timestamp());
  }
  writer.add(beams, beams.size());
  writer.setTimestamp(parsed.simulationtime().timestamp());
  return writer.written();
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
