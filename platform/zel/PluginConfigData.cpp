/*
 * Collects the modules and initial data objects of a run, each appended in call order. The public
 * functions that add data objects differ only in whether they copy the message and in the result
 * mark; they all end in publish, the one place that extends that list.
 */
#include "zel/PluginConfigData.h"

#include <stdexcept>
#include <utility>

namespace zel {

PluginConfigData::PluginConfigData() = default;
PluginConfigData::~PluginConfigData() = default;

ExecutionInfo* PluginConfigData::addModule() {
  // Each module sits behind its own unique_ptr, so the returned pointer stays valid when the
  // vector grows.
  modules_.push_back(std::make_unique<ExecutionInfo>());
  return modules_.back().get();
}

namespace {

std::unique_ptr<google::protobuf::Message> copyOf(const google::protobuf::Message& message) {
  // New() makes an empty message of the same runtime type, so copying through the base class keeps
  // the concrete fields.
  std::unique_ptr<google::protobuf::Message> copy(message.New());
  copy->CopyFrom(message);
  return copy;
}

}  // namespace

void PluginConfigData::addInitialDataObject(const std::string& name,
                                            const google::protobuf::Message& message,
                                            int32_t flags) {
  publish(name, copyOf(message), flags, false);
}

void PluginConfigData::addInitialResultDataObject(const std::string& name,
                                                  const google::protobuf::Message& message,
                                                  int32_t flags) {
  publish(name, copyOf(message), flags, true);
}

void PluginConfigData::addInitialResultDataObject(
    const std::string& name, std::unique_ptr<google::protobuf::Message> message, int32_t flags) {
  // Checked before publish, so a refused call leaves the list unchanged.
  if (!message) throw std::invalid_argument("No message for initial data object " + name);
  publish(name, std::move(message), flags, true);
}

bool PluginConfigData::useModuleNameSuffix() const { return false; }

void PluginConfigData::publish(const std::string& name,
                               std::unique_ptr<google::protobuf::Message> message, int32_t flags,
                               bool isResult) {
  InitialDataObject object;
  object.name = name;
  object.message = std::move(message);
  object.flags = flags;
  object.isResult = isResult;
  initialObjects_.push_back(std::move(object));
}

}  // namespace zel
