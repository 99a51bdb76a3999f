// Loaded with dlopen by the registration test: answers with the descriptors it
// sees, which must be the test program's own.
#include <google/protobuf/descriptor.h>

#include "lidar.pb.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT const void* schemaProbeLidarModelDescriptor();
PROBE_EXPORT const void* schemaProbeCommonFile();

PROBE_EXPORT const void* schemaProbeLidarModelDescriptor() { return pb::LidarModel::descriptor(); }

PROBE_EXPORT const void* schemaProbeCommonFile() {
  return google::protobuf::DescriptorPool::generated_pool()->FindFileByName("common.proto");
}
