#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ovix/DataProvider.h"
#include "scannersensor.pb.h"

namespace test_support {

// Sets every field of `object` that a detection record carries, from the beam and object
// numbers, so that records can be told apart: TargetID = 1000 * beam + object.
inline void fillObject(pb::ObjectResult& object, int beam, int index) {
  const double base = beam + index / 10.0;
  object.set_numericalid(1000 * beam + index);
  object.set_range(10.0 + base);
  object.mutable_detectionangle()->set_azimuth(0.1 + base);
  object.mutable_detectionangle()->set_elevation(0.2 + base);
  object.set_dopplervelocity(3.0 + base);
  object.set_returnflux(4.0 + base);
  object.mutable_incidenceangle()->set_azimuth(0.3 + base);
  object.mutable_incidenceangle()->set_elevation(0.4 + base);
  object.set_objecttypeid(7 + index);
  object.mutable_dopplervelocitytranslation()->set_x(5.0 + base);
  object.mutable_dopplervelocitytranslation()->set_y(6.0 + base);
  object.mutable_dopplervelocitytranslation()->set_z(7.0 + base);
  object.mutable_dopplervelocityrotation()->set_x(8.0 + base);
  object.mutable_dopplervelocityrotation()->set_y(9.0 + base);
  object.mutable_dopplervelocityrotation()->set_z(10.0 + base);
}

// A result of `sensorId` with one beam per entry of `objectsPerBeam` (beam ids from 0).
inline pb::ScannerSensorResult makeResult(int sensorId, const std::vector<int>& objectsPerBeam,
                                          double timestamp = 2.5) {
  pb::ScannerSensorResult result;
  result.set_uniqueid(sensorId);
  result.mutable_simulationtime()->set_timestamp(timestamp);
  for (std::size_t beam = 0; beam < objectsPerBeam.size(); ++beam) {
    pb::BeamResult* beamResult = result.add_beamresult();
    beamResult->set_beamid(static_cast<int>(beam));
    for (int index = 0; index < objectsPerBeam[beam]; ++index) {
      fillObject(*beamResult->add_objectresult(), static_cast<int>(beam), index);
    }
  }
  return result;
}

// The host side of the result data object "ovix/lidarresultmodel": one entry per sensor id,
// and each step's results written through the data provider.
class ResultHost {
 public:
  explicit ResultHost(const std::vector<int>& sensorIds) {
    auto model = std::make_unique<pb::ScannerSensorResultModel>();
    for (int id : sensorIds) {
      pb::ScannerSensorResult* entry = model->add_sensorresult();
      entry->set_uniqueid(id);
      entry->set_name("sensor " + std::to_string(id));
    }
    provider_.addDataObject("ovix/lidarresultmodel", std::move(model));
  }

  ovixio::DataProvider& provider() { return provider_; }

  // Writes `result` as sensor `sensorId`'s result of the step (its unique id is set to match).
  void publish(int sensorId, pb::ScannerSensorResult result) {
    result.set_uniqueid(sensorId);
    publishBytes(sensorId, result.SerializeAsString());
  }

  void publishBytes(int sensorId, const std::string& bytes) {
    const ovixio::DataInterface writer = provider_.openInterface(
        "ovix/lidarresultmodel", "sensorResult:uniqueID=" + std::to_string(sensorId), false, true);
    provider_.write(writer, bytes);
  }

 private:
  ovixio::DataProvider provider_;
};

}  // namespace test_support
