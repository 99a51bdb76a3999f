#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scannersensor.pb.h"
#include "support/ScannerResults.h"

// Protobuf wire bytes put together by hand, for field orders and shapes that an encoder does not
// make.
namespace test_support::wire {

inline std::string varint(std::uint64_t value) {
  std::string bytes;
  for (; value >= 0x80; value >>= 7) bytes += static_cast<char>(value | 0x80);
  return bytes + static_cast<char>(value);
}

inline std::string tag(int field, int wireType) {
  return varint(static_cast<std::uint64_t>(field) << 3 | static_cast<std::uint64_t>(wireType));
}

inline std::string delimited(int field, const std::string& content) {
  return tag(field, 2) + varint(content.size()) + content;
}

// A 64-bit field holding `value`, little-endian.
inline std::string fixed64(int field, double value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return tag(field, 1) + bytes;
}

// A scanner result's simulation time holding just `timestamp`.
inline std::string simulationTime(double timestamp) {
  return delimited(pb::ScannerSensorResult::kSimulationTimeFieldNumber,
                   fixed64(pb::SimulationTime::kTimestampFieldNumber, timestamp));
}

// The beam-result fields of a scanner result with one beam per entry of `objectsPerBeam`, and
// nothing else.
inline std::string beams(const std::vector<int>& objectsPerBeam) {
  pb::ScannerSensorResult result = makeResult(0, objectsPerBeam);
  result.clear_simulationtime();
  result.clear_uniqueid();
  return result.SerializeAsString();
}

}  // namespace test_support::wire
