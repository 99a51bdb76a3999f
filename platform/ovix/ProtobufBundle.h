#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/Api.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundleFileSerializer.h"
#include "zel/Error.h"

namespace ovix {

// An experiment's data objects by name, each a protobuf message of a known
// type, as loaded from or saved to a bundle file.
//
// File format: the file is exactly one ovix.bundle.BundleFile message
// (protobufbundle.proto) in the standard protobuf binary encoding. Its
// "format" is "ovix protobuf bundle" and its "version" 1; each "entry" holds a
// data-object name, the full type name of its message ("pb.LidarModel") and
// that message's binary encoding. Names are unique within a file; save writes
// the entries in ascending byte order of their names.
class OVIX_API ProtobufBundle {
 public:
  // Codes of load's and save's errors; each comes with a message naming the file.
  static constexpr int32_t kFileUnreadable = 30011994;  // missing, unreadable, not a regular file
  static constexpr int32_t kNotABundle = 30011995;  // no bundle encoding, other version, name twice
  static constexpr int32_t kFileNotWritten = 30011996;

  static constexpr const char* kFormat = "ovix protobuf bundle";
  static constexpr uint32_t kVersion = 1;

  explicit ProtobufBundle(ModuleManager& moduleManager);
  ~ProtobufBundle();
  ProtobufBundle(const ProtobufBundle&) = delete;
  ProtobufBundle& operator=(const ProtobufBundle&) = delete;

  // Replaces the content with the file's. On failure the bundle is empty, and
  // fillMessage names the failure. Throws nothing but std::bad_alloc.
  zel::Error load(const ProtobufBundleFileSerializer& serializer);
  // Writes the content to the file.
  zel::Error save(const ProtobufBundleFileSerializer& serializer) const;

  // Stores message's type and encoding under name, replacing an entry of that
  // name. Throws std::runtime_error when the message cannot be encoded.
  void setMessage(const std::string& name, const google::protobuf::Message& message);
  bool hasDataObject(const std::string& name) const;
  // In ascending byte order.
  std::vector<std::string> getDataObjectNames() const;

  // Replaces *message's content with the data object name. Throws
  // std::runtime_error naming the data object and the file, with *message left
  // as it was, when the bundle has no such entry (also after a failed load),
  // the entry's type is not message's, or its bytes do not parse.
  void fillMessage(const std::string& name, google::protobuf::Message* message) const;
  // The data object as a new message of its own type; throws
  // std::runtime_error like fillMessage, or when no loaded library defines
  // the type.
  std::unique_ptr<google::protobuf::Message> createMessage(const std::string& name) const;

  // The name under which an experiment holds its pb::WorldModel: "ovix/worldmodel".
  static const std::string& getWorldModelDataObjectName();

 private:
  struct Entry {
    std::string typeName;
    std::string data;
  };

  const Entry& entry(const std::string& name) const;
  std::string describeFile() const;

  ModuleManager& moduleManager_;
  std::string fileName_;     // of the last load
  std::string loadFailure_;  // the last load's error message, empty after success
  std::map<std::string, Entry> entries_;
};

}  // namespace ovix
