#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "zel/Api.h"
#include "zel/Error.h"
#include "zel/PluginConfigData.h"

namespace zel {

// The configuration object of one plug-in, through which the framework
// prepares a run: it sets values by key, then asks for the modules. The
// configuration stores into a PluginConfigData: its own, or one the host
// attaches.
class ZEL_API PluginConfig {
 public:
  explicit PluginConfig(const std::string& pluginName);
  virtual ~PluginConfig();
  PluginConfig(const PluginConfig&) = delete;
  PluginConfig& operator=(const PluginConfig&) = delete;

  virtual Error setConfigValue(const std::string& key, const std::string& value) = 0;
  // Publishes the initial data objects and adds the execution modules.
  virtual Error createModules() = 0;
  virtual Error preparePlugin() = 0;
  // Data-object name to the plug-in's own message for it; the plug-in keeps
  // the messages.
  virtual std::unordered_map<std::string, google::protobuf::Message*> getDataModels() = 0;
  virtual Error completePlugin() = 0;

  const std::string& getPluginName() const { return pluginName_; }
  // The data in use; never null. The configuration does not free it.
  PluginConfigData* getPluginConfigData() const { return data_; }
  // Makes the configuration store into data from now on (not owned; it must
  // outlive its use); null goes back to the configuration's own data.
  void setPluginConfigData(PluginConfigData* data);

 private:
  std::string pluginName_;
  std::unique_ptr<PluginConfigData> ownData_;
  PluginConfigData* data_;
};

}  // namespace zel
