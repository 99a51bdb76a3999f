#pragma once

#include <functional>
#include <string_view>

#include <google/protobuf/message.h>

namespace scannersensor {

// Parses `bytes` into `message` as ParseFromArray does, with the same content and verdict, but
// hands them to the parser in blocks of `blockBytes` and calls `nextBlock` each time the parser
// asks for a block. The parser appends an element to a repeated field when it reaches the
// element's tag and never comes back to it, so at each call every element of a repeated field
// but the last is complete, and the caller can read those while they are still in the cache.
// (Read after one whole parse of a large message, its tree of heap objects comes from memory a
// second time.) Bytes longer than ParseFromArray takes do not parse.
bool parseInBlocks(std::string_view bytes, google::protobuf::Message& message, int blockBytes,
                   const std::function<void()>& nextBlock);

}  // namespace scannersensor
