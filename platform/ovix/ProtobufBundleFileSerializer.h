#pragma once

#include <string>

#include "objectmodel/Api.h"

namespace ovix {

// Moves a protobuf bundle's bytes between memory and one file.
class OVIX_API ProtobufBundleFileSerializer {
 public:
  explicit ProtobufBundleFileSerializer(const std::string& fileName);

  const std::string& getFileName() const { return fileName_; }

  // Reads the whole file into *bytes, which only regular files up to 2 GiB
  // give (see readRegularFile). Returns why it could not, or the empty text.
  std::string read(std::string* bytes) const;
  // Replaces the file's content with bytes. Returns why it could not, or the
  // empty text; a failed write may leave the file partly written.
  std::string write(const std::string& bytes) const;

 private:
  std::string fileName_;
};

}  // namespace ovix
