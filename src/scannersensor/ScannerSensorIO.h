#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovix/OvixIO.h"
#include "scannersensor.pb.h"
#include "velorin/ScannerSensorMessage.h"

namespace scannersensor {

// Output IO of a scanner-like sensor: each step it reads the sensor's serialized
// pb::ScannerSensorResult through its data interface and rewrites the output port, an array of
// maxRecords VELORIN_SCANNERSENSOR_MESSAGE records: one record per detected object, beam by
// beam, the rest cleared. The sensor kind registers the data interface (registerDataInterfaces).
class ScannerSensorIO : public ovixio::OvixIO {
 public:
  explicit ScannerSensorIO(const std::string& name);
  ~ScannerSensorIO() override;

  // 30: outputs are produced after the inputs of a step are applied.
  Priority getPriority() const override;

  // `ports` must hold the record array in its first block. Without a data provider this fails
  // with "Data-provider not set" and leaves the port as it was. When the result cannot be read
  // (the provider refuses, or the bytes do not parse) the step fails with the first maxRecords
  // records cleared: nothing stale or half-parsed is published.
  void update(const std::vector<void*>& ports) override;
  void finalize() override;
  void serialize(std::string& state) override;

  std::int32_t getMaxRecords() const;
  int getDataInterfaceIndex() const;
  // The result read at the last step (cleared when its bytes did not parse).
  const pb::ScannerSensorResult& getResult() const;

 protected:
  std::int32_t maxRecords = 0;  // records in the output port; never negative
  int dataInterfaceIndex = -1;  // the result's data interface; -1 until registered

 private:
  // Parses the bytes read into the step's message and writes their records; returns how many.
  std::size_t readRecords(VELORIN_SCANNERSENSOR_MESSAGE* records, std::size_t limit);

  // A step parses into a message of its thread's, which stays in cache however many units a
  // run steps in turn, and keeps the bytes it read: `result` is parsed from them when asked for.
  mutable pb::ScannerSensorResult result;
  mutable std::shared_ptr<const std::string> resultBytes;  // not parsed into `result` yet
};

}  // namespace scannersensor
