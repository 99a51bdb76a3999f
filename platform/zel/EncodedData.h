#pragma once

#include <cstdint>
#include <string>

#include "zel/Api.h"

namespace google::protobuf {
class MessageLite;
}

namespace zel {

// A payload of bytes with a kind that says how to read it.
// Kinds: 0 nothing encoded yet; 3 a protobuf message in its standard binary
// encoding (the reader must know the message type).
class ZEL_API EncodedData {
 public:
  static constexpr int32_t kKindNone = 0;
  static constexpr int32_t kKindProtobuf = 3;

  EncodedData() = default;

  int32_t getKind() const { return kind_; }
  void setKind(int32_t kind) { kind_ = kind; }

  const std::string& getPayload() const { return payload_; }
  // The payload to write into; writing it does not change the kind.
  std::string* mutablePayload() { return &payload_; }

  // Replaces the payload with the message's binary encoding and sets kind 3.
  // Returns false (payload and kind unchanged) when the message cannot be
  // serialized (a missing required field, or larger than 2 GiB).
  bool encodeProtobuf(const google::protobuf::MessageLite& message);

 private:
  int32_t kind_ = kKindNone;
  std::string payload_;
};

}  // namespace zel
