/*
 * Serializes into a local string first and swaps it in afterwards, so a failure touches neither
 * member.
 */
#include "zel/EncodedData.h"

#include <google/protobuf/message_lite.h>

namespace zel {

bool EncodedData::encodeProtobuf(const google::protobuf::MessageLite& message) {
  std::string bytes;
  if (!message.SerializeToString(&bytes)) return false;
  payload_.swap(bytes);
  kind_ = kKindProtobuf;
  return true;
}

}  // namespace zel
