/*
 * Parses bytes through a protobuf input stream that runs a callback ahead of each block, so the
 * caller can work on finished elements during the parse.
 */
#include "scannersensor/ParseInBlocks.h"

#include <cstdint>
#include <limits>

#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace scannersensor {

namespace {

// The bytes in blocks, with a call before each block is handed out.
class BlockStream : public google::protobuf::io::ZeroCopyInputStream {
 public:
  BlockStream(std::string_view bytes, int blockBytes, const std::function<void()>& nextBlock)
      : blocks_(bytes.data(), static_cast<int>(bytes.size()), blockBytes), nextBlock_(nextBlock) {}

  bool Next(const void** data, int* size) override {
    // Also runs for a request that finds no bytes left, so there can be more calls than blocks.
    nextBlock_();
    return blocks_.Next(data, size);
  }
  void BackUp(int count) override { blocks_.BackUp(count); }
  bool Skip(int count) override { return blocks_.Skip(count); }
  std::int64_t ByteCount() const override { return blocks_.ByteCount(); }

 private:
  google::protobuf::io::ArrayInputStream blocks_;
  // A reference, so the callback must outlive the stream; parseInBlocks keeps its stream local.
  const std::function<void()>& nextBlock_;
};

}  // namespace

bool parseInBlocks(std::string_view bytes, google::protobuf::Message& message, int blockBytes,
                   const std::function<void()>& nextBlock) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    // Clears as a real parse would, so old content does not survive the refusal.
    message.Clear();
    return false;
  }
  BlockStream stream(bytes, blockBytes, nextBlock);
  return message.ParseFromZeroCopyStream(&stream);
}

}  // namespace scannersensor
