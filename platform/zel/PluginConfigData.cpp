#include "zel/PluginConfigData.h"

namespace zel {

PluginConfigData::PluginConfigData() = default;
PluginConfigData::~PluginConfigData() = default;

ExecutionInfo* PluginConfigData::addModule() {
  modules_.push_back(std::make_unique<ExecutionInfo>());
  return modules_.back().get();
}

void PluginConfigData::addInitialDataObject(const std::string& name,
                                            const google::protobuf::Message& message,
                                            int32_t flags) {
  publish(name, message, flags, false);
}

void PluginConfigData::addInitialResultDataObject(const std::string& name,
                                                  const google::protobuf::Message& message,
                                                  int32_t flags) {
  publish(name, message, flags, true);
}

bool PluginConfigData::useModuleNameSuffix() const { return false; }

void PluginConfigData::publish(const std::string& name, const google::protobuf::Message& message,
                               int32_t flags, bool isResult) {
  InitialDataObject object;
  object.name = name;
  object.message.reset(message.New());
  object.message->CopyFrom(message);
  object.flags = flags;
  object.isResult = isResult;
  initialObjects_.push_back(std::move(object));
}

}  // namespace zel
