/*
 * Covers what a plug-in configuration collects for its host: the initial data objects, the modules
 * and the experiment path. The first tests fill a PluginConfigData directly and check order,
 * ownership and flags. The last one goes through a small PluginConfig to show which data object
 * receives a value when a host attaches its own and later detaches it.
 */
#include "zel/PluginConfigData.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "sensorcommon.pb.h"
#include "zel/PluginConfig.h"

namespace {

pb::SensorBase namedBase(const std::string& name) {
  pb::SensorBase base;
  base.set_name(name);
  return base;
}

// The messages passed in are temporaries that end with their statements, so storing a reference or
// pointer to them would leave the later checks reading dead objects.
TEST(PluginConfigData, KeepsCopiesOfTemporaryDataObjectsInPublishingOrder) {
  zel::PluginConfigData data;
  data.addInitialDataObject("model", namedBase("first"), 12);
  data.addInitialResultDataObject("results", namedBase("second"), 4);

  const auto& objects = data.getInitialDataObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].name, "model");
  EXPECT_EQ(objects[0].flags, 12);
  EXPECT_FALSE(objects[0].isResult);
  EXPECT_EQ(objects[1].name, "results");
  EXPECT_EQ(objects[1].flags, 4);
  EXPECT_TRUE(objects[1].isResult);
  // The temporaries are gone; the copies keep their type and content.
  const auto& second = dynamic_cast<const pb::SensorBase&>(*objects[1].message);
  EXPECT_EQ(second.name(), "second");
  EXPECT_EQ(dynamic_cast<const pb::SensorBase&>(*objects[0].message).name(), "first");
}

TEST(PluginConfigData, TakesAResultDataObjectHandedOverWithoutACopy) {
  zel::PluginConfigData data;
  auto message = std::make_unique<pb::SensorBase>(namedBase("handed"));
  // The address is noted before the move, since `message` is null afterwards. Finding the same
  // address in the list shows that the object itself was taken over.
  const google::protobuf::Message* handed = message.get();
  data.addInitialResultDataObject("results", std::move(message), 4);

  const auto& objects = data.getInitialDataObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].message.get(), handed);
  EXPECT_EQ(objects[0].flags, 4);
  EXPECT_TRUE(objects[0].isResult);
  // A null message is refused and must not leave an entry behind. `objects` is a reference to the
  // live list, so the size check after it sees the current state.
  EXPECT_THROW(data.addInitialResultDataObject("none", nullptr, 4), std::invalid_argument);
  EXPECT_EQ(objects.size(), 1u);
}

TEST(PluginConfigData, ModulesStayOwnedByTheDataInOrder) {
  zel::PluginConfigData data;
  zel::ExecutionInfo* first = data.addModule();
  zel::ExecutionInfo* second = data.addModule();
  first->setInstanceName("a");
  second->setInstanceName("b");

  ASSERT_EQ(data.getModules().size(), 2u);
  // The pointer from the first addModule has to stay valid after the second call, because callers
  // go on configuring modules through it.
  EXPECT_EQ(data.getModules()[0].get(), first);
  EXPECT_EQ(data.getModules()[1]->getInstanceName(), "b");
  EXPECT_EQ(first->executionType, -1);
  EXPECT_FALSE(data.useModuleNameSuffix());
}

// The smallest concrete configuration. setConfigValue ignores the key and stores through
// getPluginConfigData(), so the place where the path ends up shows which data is attached.
class Config : public zel::PluginConfig {
 public:
  Config() : zel::PluginConfig("Plugin") {}
  zel::Error setConfigValue(const std::string&, const std::string& value) override {
    getPluginConfigData()->setExperimentPath(value);
    return {};
  }
  zel::Error createModules() override { return {}; }
  zel::Error preparePlugin() override { return {}; }
  std::unordered_map<std::string, google::protobuf::Message*> getDataModels() override {
    return {};
  }
  zel::Error completePlugin() override { return {}; }
};

TEST(PluginConfig, StoresIntoTheDataAHostAttachesAndBackIntoItsOwn) {
  Config config;
  zel::PluginConfigData* own = config.getPluginConfigData();
  ASSERT_NE(own, nullptr);
  // Declared after `config`, so it is destroyed first; by then the configuration has been switched
  // back to its own data.
  zel::PluginConfigData hosts;

  config.setPluginConfigData(&hosts);
  config.setConfigValue("ExperimentPath", "/runs/a");
  // Null detaches the host's data and makes the configuration's own data current again, so the
  // second path must not reach `hosts`.
  config.setPluginConfigData(nullptr);
  config.setConfigValue("ExperimentPath", "/runs/b");

  EXPECT_EQ(hosts.getExperimentPath(), "/runs/a");
  EXPECT_EQ(config.getPluginConfigData(), own);
  EXPECT_EQ(own->getExperimentPath(), "/runs/b");
  EXPECT_EQ(config.getPluginName(), "Plugin");
}

}  // namespace
