// The input as a KOR experiment file, imported by the lidar importer through
// loadKORFile, as the configuration's "KOR" key does.
#include <cstdint>
#include <iostream>

#include "FuzzSupport.h"
#include "lidar.pb.h"
#include "lidar/LidarModelKORImporter.h"
#include "zel/EncodedData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFile file("experiment.kor");
  // The importer notes a missing root on std::cerr; quiet, it does not drown
  // the fuzzer's output (failed checks print through stdio).
  std::cerr.setstate(std::ios::badbit);
  file.write(data, size);

  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const zel::Error result = importer.loadKORFile(file.path(), &encoded);

  switch (result.getCode()) {
    case zel::Error::kSuccess: {
      FUZZ_CHECK(encoded.getKind() == zel::EncodedData::kKindProtobuf, "kind of the payload");
      pb::LidarModel decoded;
      FUZZ_CHECK(decoded.ParseFromString(encoded.getPayload()), "payload is no lidar model");
      FUZZ_CHECK(encoded.getPayload() == importer.model().SerializeAsString(),
                 "payload is not the importer's model");
      break;
    }
    case SensorBaseModelKORImporter::kNoExperimentNode:
    case ovix::KORImporter::kFileNotWellFormed:
    case ovix::KORImporter::kImportFailed:
      // Every failure comes before the model is stored.
      FUZZ_CHECK(encoded.getKind() == zel::EncodedData::kKindNone && encoded.getPayload().empty(),
                 "a failed import stored a payload: " + result.getMessage());
      break;
    default:
      FUZZ_CHECK(false, "unexpected code " + std::to_string(result.getCode()) + ": " +
                            result.getMessage());
  }
  return 0;
}
