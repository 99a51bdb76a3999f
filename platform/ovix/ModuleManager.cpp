/*
 * Creates protobuf messages from a type name known only at run time. It looks the name up among
 * the compiled-in descriptors, gets that type's prototype from the generated factory and returns a
 * fresh message the caller owns.
 */
#include "ovix/ModuleManager.h"

#include <google/protobuf/descriptor.h>

namespace ovix {

// The instance is built on the first call, and the language makes that construction thread-safe.
ModuleManager& ModuleManager::GetInstance() {
  static ModuleManager instance;
  return instance;
}

ModuleManager::ModuleManager() = default;
ModuleManager::~ModuleManager() = default;

std::unique_ptr<google::protobuf::Message> ModuleManager::createMessage(
    const std::string& typeName) const {
  const google::protobuf::Descriptor* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(typeName);
  if (type == nullptr) return nullptr;
  const google::protobuf::Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
  return std::unique_ptr<google::protobuf::Message>(prototype ? prototype->New() : nullptr);
}

}  // namespace ovix
