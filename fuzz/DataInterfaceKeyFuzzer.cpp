// Data-interface keys from the input, opened on the host's data provider over a
// lidar model and a result model, then read and written in the order the input
// gives. Whatever happens, a read must give the selected message as it now is:
// the bytes the provider keeps from a write may never go stale.
//
// Input: per interface (two) a flag byte (bit 0: the result model instead of
// the lidar model, bit 1: may read, bit 2: may write) and its key (a length
// byte and the text); then operations of one byte each (bit 0: which
// interface, bit 1: write instead of read), a write followed by a length byte
// and the bytes written.
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "lidar.pb.h"
#include "ovix/DataProvider.h"
#include "scannersensor.pb.h"

namespace {

const char* const kGroups[] = {"ovix/lidarmodel", "ovix/lidarresultmodel"};

std::unique_ptr<pb::LidarModel> lidarModel() {
  auto model = std::make_unique<pb::LidarModel>();
  for (int id : {7, 8}) {
    pb::ScannerSensor* scanner = model->add_sensor()->mutable_scannersensor();
    pb::SensorBase* base = scanner->mutable_sensorbase();
    base->set_uniqueid(id);
    base->set_name("Lidar_" + std::to_string(id));
    base->set_visualize(id == 8);
    base->mutable_relativepose()->mutable_position()->set_x(id);
    scanner->set_scanpattern(id == 7 ? pb::ScannerSensor::scanPatternArray
                                     : pb::ScannerSensor::scanPatternMatrix);
    scanner->set_maxdetectableobjects(3);
  }
  model->add_object()->set_objectuniqueid(101);
  model->add_targetreflectionproperties()->set_targettypename("Car");
  model->mutable_sensormodelbase()->set_farclippingdistance(250);
  return model;
}

std::unique_ptr<pb::ScannerSensorResultModel> resultModel() {
  auto model = std::make_unique<pb::ScannerSensorResultModel>();
  for (int id : {7, 8}) {
    pb::ScannerSensorResult* result = model->add_sensorresult();
    result->set_uniqueid(id);
    result->set_name("Lidar_" + std::to_string(id));
    result->add_beamresult()->set_beamid(id);
  }
  return model;
}

// A read must give the message the interface selects as it is now.
void checkRead(ovixio::DataProvider& provider, const ovixio::DataInterface& opened) {
  std::string read;
  try {
    read = provider.read(opened);
  } catch (const std::runtime_error&) {
    return;  // selects nothing (any more)
  }
  const google::protobuf::Message& object = provider.getDataObject(opened.getGroup());
  std::unique_ptr<google::protobuf::Message> copy(object.New());
  copy->CopyFrom(object);
  const ovixio::DataInterfaceKey key(opened.getKey(), *object.GetDescriptor());
  ovixio::DataInterfaceKey::Path path;
  const google::protobuf::Message* selected = key.select(*copy, path);
  FUZZ_CHECK(selected != nullptr, "read of '" + opened.getKey() + "' that selects nothing");
  std::unique_ptr<google::protobuf::Message> parsed(selected->New());
  FUZZ_CHECK(parsed->ParseFromString(read), "read of '" + opened.getKey() + "' does not parse");
  // A NaN written is a NaN read.
  google::protobuf::util::DefaultFieldComparator comparator;
  comparator.set_treat_nan_as_equal(true);
  google::protobuf::util::MessageDifferencer differencer;
  differencer.set_field_comparator(&comparator);
  FUZZ_CHECK(differencer.Compare(*parsed, *selected), "read of '" + opened.getKey() + "' is stale");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = fuzzsupport::silenceProtobufLog();
  (void)quiet;
  fuzzsupport::ByteReader input(data, size);
  ovixio::DataProvider provider;
  provider.addDataObject(kGroups[0], lidarModel());
  provider.addDataObject(kGroups[1], resultModel());

  std::optional<ovixio::DataInterface> opened[2];
  for (auto& entry : opened) {
    const std::uint8_t flags = input.byte();
    const std::string key = input.text(120);
    try {
      entry = provider.openInterface(kGroups[flags & 1], key, (flags & 2) != 0, (flags & 4) != 0);
    } catch (const std::runtime_error&) {
      // A key that does not fit its data object.
    }
  }

  while (!input.empty()) {
    const std::uint8_t operation = input.byte();
    const auto& target = opened[operation & 1];
    const bool write = (operation & 2) != 0;
    const std::string bytes = write ? input.text(255) : std::string();
    if (!target) continue;
    const ovixio::DataInterface& interface = *target;
    if (write) {
      bool written = true;
      try {
        provider.write(interface, bytes);
      } catch (const std::runtime_error&) {
        written = false;
      }
      FUZZ_CHECK(!written || interface.mayWrite(), "wrote through a read-only interface");
    } else {
      bool read = true;
      try {
        provider.read(interface);
      } catch (const std::runtime_error&) {
        read = false;
      }
      FUZZ_CHECK(!read || interface.mayRead(), "read through a write-only interface");
    }
    for (const auto& entry : opened) {
      if (entry && entry->mayRead()) checkRead(provider, *entry);
    }
  }
  return 0;
}
