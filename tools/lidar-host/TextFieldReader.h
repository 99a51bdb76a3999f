#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ProtoTextFile.h"

namespace lidarhost {

// Reads a file in protobuf text format one top-level field at a time (for a results file, one
// `step { ... }` at a time), so that a file of any length can be parsed piece by piece in
// memory for one piece. Written by hand because protobuf's text parser only takes a whole
// message: this finds where each top-level field ends (its brackets, skipping strings and
// comments) and leaves every judgement of the text to the parser: a piece that is not a field
// ends at the first byte that cannot belong to one, and the parser then names the mistake.
class TextFieldReader {
 public:
  // Reads the open file `fd` (not owned) from its current offset; `path` names it in messages.
  TextFieldReader(int fd, std::string path);

  // The next top-level field, with any comments inside it, and where it starts; the text
  // begins with start.column % 8 spaces (see ProtoTextFile). False at the end of the file.
  // Throws std::runtime_error "<path>: <reason>" when the file cannot be read.
  bool next(std::string* text, ProtoTextFile::Start* start);
  // Back to the start of the file.
  void rewind();

 private:
  // The next byte, or -1 at the end of the file; take() also moves past it.
  int peek();
  int take();

  int fd_;
  std::string path_;
  std::vector<char> block_;
  std::size_t at_ = 0;   // in block_
  std::size_t end_ = 0;  // of the bytes read into block_
  int line_ = 0;
  int column_ = 0;
  bool separatorAllowed_ = false;  // a ',' or ';' may follow a field
};

}  // namespace lidarhost
