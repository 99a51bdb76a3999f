// The input as the protobuf bundle beside an experiment file, loaded into the
// lidar configuration through its "Protobuf" key, on a configuration that
// holds a model from a good bundle already. The bundle's lidar model is worked
// out once more here, from the file format alone:
// - where the file holds one, the load succeeds and the model is equal to it;
// - otherwise the load fails with 0x2000000 and a message, and the model is
//   the one from before.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "lidar.pb.h"
#include "lidar/LidarPluginConfig.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "protobufbundle.pb.h"

namespace {

// The lidar model a bundle file of these bytes holds, if any.
std::optional<pb::LidarModel> bundledLidarModel(const std::string& bytes) {
  ovix::bundle::BundleFile file;
  if (!file.ParseFromString(bytes) || file.format() != "ovix protobuf bundle" ||
      file.version() != 1) {
    return std::nullopt;
  }
  std::set<std::string> names;
  for (const ovix::bundle::Entry& entry : file.entry()) {
    if (!names.insert(entry.name()).second) return std::nullopt;  // a name twice
  }
  for (const ovix::bundle::Entry& entry : file.entry()) {
    if (entry.name() != "ovix/lidarmodel") continue;
    pb::LidarModel model;
    if (entry.typename_() != "pb.LidarModel" || !model.ParseFromString(entry.data())) break;
    return model;
  }
  return std::nullopt;
}

// A model with a little of everything, different from a fresh configuration's.
pb::LidarModel earlierModel() {
  pb::LidarModel model;
  pb::SensorBase* base = model.add_sensor()->mutable_scannersensor()->mutable_sensorbase();
  base->set_uniqueid(5);
  base->set_name("Earlier");
  model.mutable_sensormodelbase()->set_farclippingdistance(250);
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = fuzzsupport::silenceProtobufLog();
  (void)quiet;
  static const fuzzsupport::ScratchFile earlier("earlier.pb");
  static const fuzzsupport::ScratchFile bundle("bundle.pb");
  static const bool saved = [] {
    ovix::ProtobufBundle good(ovix::ModuleManager::GetInstance());
    good.setMessage("ovix/lidarmodel", earlierModel());
    return good.save(ovix::ProtobufBundleFileSerializer(earlier.path())).getCode() == 0;
  }();
  FUZZ_CHECK(saved, "cannot write " + earlier.path());
  bundle.write(data, size);
  // The key takes the experiment file; the bundle is that name with the extension "pb".
  const std::string stem = bundle.path().substr(0, bundle.path().size() - 3);

  LidarPluginConfig config;
  const zel::Error first = config.setConfigValue("Protobuf", earlier.path());
  FUZZ_CHECK(first.getCode() == 0, "the good bundle did not load: " + first.getMessage());
  const std::string before = config.getModel().SerializeAsString();

  const zel::Error result = config.setConfigValue("Protobuf", stem + ".xml");
  FUZZ_CHECK(config.getPluginConfigData()->getKorFileName() == stem + ".kor",
             "experiment file " + config.getPluginConfigData()->getKorFileName());
  const std::optional<pb::LidarModel> expected =
      bundledLidarModel(std::string(reinterpret_cast<const char*>(data), size));
  if (expected) {
    FUZZ_CHECK(result.getCode() == 0 && !result.hasMessage(),
               "a bundle holding a lidar model failed: " + result.getMessage());
    FUZZ_CHECK(config.getModel().SerializeAsString() == expected->SerializeAsString(),
               "the model is not the bundle's");
  } else {
    FUZZ_CHECK(result.getCode() == 0x2000000, "code " + std::to_string(result.getCode()));
    FUZZ_CHECK(result.hasMessage() && !result.getMessage().empty(), "no message");
    FUZZ_CHECK(config.getModel().SerializeAsString() == before,
               "a failed load changed the model: " + result.getMessage());
  }
  return 0;
}
