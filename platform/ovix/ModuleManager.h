#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>

#include "objectmodel/Api.h"

namespace ovix {

// The process's registry of what its loaded libraries bring: here, the
// message types of their generated protobuf classes, by full type name.
class OVIX_API ModuleManager {
 public:
  // The one instance of the process.
  static ModuleManager& GetInstance();

  ModuleManager(const ModuleManager&) = delete;
  ModuleManager& operator=(const ModuleManager&) = delete;

  // A new, empty message of the type (full name, "pb.LidarModel"); null when
  // no loaded library defines it.
  std::unique_ptr<google::protobuf::Message> createMessage(const std::string& typeName) const;

 private:
  ModuleManager();
  ~ModuleManager();
};

}  // namespace ovix
