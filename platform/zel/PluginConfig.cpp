/*
 * Redirects storage by switching one pointer: values already stored are not carried over, and the
 * own data stays alive.
 */
#include "zel/PluginConfig.h"

namespace zel {

PluginConfig::PluginConfig(const std::string& pluginName)
    : pluginName_(pluginName),
      ownData_(std::make_unique<PluginConfigData>()),
      data_(ownData_.get()) {}

PluginConfig::~PluginConfig() = default;

void PluginConfig::setPluginConfigData(PluginConfigData* data) {
  data_ = data ? data : ownData_.get();
}

}  // namespace zel
