#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <string>

namespace lidarhost {

// A file in protobuf text format, or a piece of one, parsed with the locations of its fields
// kept, so that a problem found later can name the file, line and column it comes from.
class ProtoTextFile {
 public:
  // Where a piece of text starts in its file: 0-based, columns counted as the protobuf parser
  // counts them (a tab advances to the next multiple of 8).
  struct Start {
    int line = 0;
    int column = 0;
  };

  // Reads and parses `path` into *message (replacing its content). Throws std::runtime_error:
  // "<path>: <reason>" for a file that cannot be read (the experiment files' safe reader:
  // regular files only), "<path>:<line>:<column>: <parser's message>" for one that does not
  // parse; lines and columns count from 1.
  ProtoTextFile(const std::string& path, google::protobuf::Message* message);
  // Parses `text`, a piece of the file `path` that starts at `start`, into *message; its
  // locations are the file's. The piece begins with start.column % 8 spaces, so that tabs on
  // its first line count as in the file. Throws as above for text that does not parse.
  ProtoTextFile(const std::string& path, const std::string& text, Start start,
                google::protobuf::Message* message);

  const std::string& getPath() const { return path_; }
  // "<path>:<line>:<column>" of the field's value `index` (-1 for a singular field) in the
  // message that `tree` describes; "<path>" when the parser recorded no location.
  std::string where(const google::protobuf::TextFormat::ParseInfoTree* tree,
                    const google::protobuf::FieldDescriptor* field, int index = -1) const;
  // The location tree of the whole file.
  const google::protobuf::TextFormat::ParseInfoTree* getTree() const { return &tree_; }

 private:
  void parse(const std::string& text, google::protobuf::Message* message);
  // "<path>:<line>:<column>" of a 0-based location in the parsed text.
  std::string at(int line, int column) const;

  std::string path_;
  Start start_;
  google::protobuf::TextFormat::ParseInfoTree tree_;
};

}  // namespace lidarhost
