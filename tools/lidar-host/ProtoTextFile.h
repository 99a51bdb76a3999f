#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <string>

namespace lidarhost {

// A file in protobuf text format, parsed with the locations of its fields kept, so that a
// problem found later can name the file, line and column it comes from.
class ProtoTextFile {
 public:
  // Reads and parses `path` into *message (replacing its content). Throws std::runtime_error:
  // "<path>: <reason>" for a file that cannot be read (the experiment files' safe reader:
  // regular files only), "<path>:<line>:<column>: <parser's message>" for one that does not
  // parse; lines and columns count from 1.
  ProtoTextFile(const std::string& path, google::protobuf::Message* message);

  const std::string& getPath() const { return path_; }
  // "<path>:<line>:<column>" of the field's value `index` (-1 for a singular field) in the
  // message that `tree` describes; "<path>" when the parser recorded no location.
  std::string where(const google::protobuf::TextFormat::ParseInfoTree* tree,
                    const google::protobuf::FieldDescriptor* field, int index = -1) const;
  // The location tree of the whole file.
  const google::protobuf::TextFormat::ParseInfoTree* getTree() const { return &tree_; }

 private:
  std::string path_;
  google::protobuf::TextFormat::ParseInfoTree tree_;
};

}  // namespace lidarhost
