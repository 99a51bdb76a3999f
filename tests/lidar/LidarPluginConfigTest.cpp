#include "lidar/LidarPluginConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "annotationmodel.pb.h"
#include "lidar/LidarModelKORImporter.h"
#include "objectmodel/ObjectInterfaces.h"
#include "ovix/ProtobufBundle.h"
#include "scannersensor.pb.h"
#include "support/MessageEquality.h"
#include "support/TempDir.h"
#include "support/TestExperiment.h"

namespace {

using test_support::expectEqualMessages;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

const std::string kSampleFile = std::string(VELORIN_TEST_DATA_DIR) + "/SampleExperiment.kor";

pb::LidarModel importedSample() {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  EXPECT_EQ(importer.loadKORFile(kSampleFile, &encoded).getCode(), 0);
  return importer.model();
}

pb::LidarModel freshModel() {
  pb::LidarModel model;
  model.mutable_sensormodelbase()->set_nearclippingdistance(1.0);
  model.mutable_sensormodelbase()->set_farclippingdistance(10000.0);
  return model;
}

pb::LidarSensor lidarOn(int32_t uniqueId, const std::string& name, int32_t worldObjectId) {
  pb::LidarSensor lidar;
  pb::SensorBase* base = lidar.mutable_scannersensor()->mutable_sensorbase();
  base->set_uniqueid(uniqueId);
  base->set_name(name);
  base->set_worldobjectid(worldObjectId);
  return lidar;
}

void saveBundle(const std::string& path, const std::string& name,
                const google::protobuf::Message& message) {
  ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
  bundle.setMessage(name, message);
  ASSERT_EQ(bundle.save(ovix::ProtobufBundleFileSerializer(path)).getCode(), 0);
}

TEST(LidarPluginConfig, StartsWithAnEmptyModelAndItsClippingDistances) {
  LidarPluginConfig config;
  EXPECT_EQ(config.getSensorCount(), 0);
  expectEqualMessages(config.getModel(), freshModel());
  const auto models = config.getDataModels();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models.at("ovix/lidarmodel"), &config.getModel());
  EXPECT_EQ(config.getPluginName(), "LidarPlugin");
  EXPECT_TRUE(config.usesGpuAssignment());
}

TEST(LidarPluginConfig, KorImportReplacesTheModelAndAFailedOneLeavesIt) {
  LidarPluginConfig config;
  const zel::Error imported = config.setConfigValue("KOR", kSampleFile);
  ASSERT_EQ(imported.getCode(), 0) << imported.getMessage();
  EXPECT_FALSE(imported.hasMessage());
  const pb::LidarModel sample = importedSample();
  expectEqualMessages(config.getModel(), sample);
  ASSERT_EQ(config.getSensorCount(), 5);
  EXPECT_EQ(config.getSensorName(0), "RoofLidar");
  EXPECT_EQ(config.getSensorName(4), "PathLidar");
  EXPECT_THROW(config.getSensorName(5), std::out_of_range);
  EXPECT_THROW(config.getSensorName(-1), std::out_of_range);

  test_support::TempDir directory;
  const std::string wrongRoot = directory.file("wrong.kor");
  std::ofstream(wrongRoot) << "<experiment/>";
  testing::internal::CaptureStderr();
  const zel::Error failed = config.setConfigValue("KOR", wrongRoot);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed.getCode(), 30011990);
  EXPECT_FALSE(failed.hasMessage());
  const zel::Error missing = config.setConfigValue("KOR", directory.file("missing.kor"));
  EXPECT_EQ(missing.getCode(), ovix::KORImporter::kFileUnreadable);
  EXPECT_THAT(missing.getMessage(), HasSubstr("missing.kor"));
  expectEqualMessages(config.getModel(), sample);
}

TEST(LidarPluginConfig, AnImportResultThatIsNoLidarModelIsAnError) {
  pb::LidarModel model = freshModel();
  zel::EncodedData encoded;
  encoded.mutablePayload()->assign("\x0a\x05\x0a", 3);  // a sensor cut short
  const zel::Error error = LidarPluginConfig::takeImportedModel(encoded, "exp.kor", &model);
  EXPECT_EQ(error.getCode(), LidarPluginConfig::kImportedModelUnreadable);
  EXPECT_THAT(error.getMessage(), HasSubstr("\"exp.kor\""));
  expectEqualMessages(model, freshModel());

  // A model that parses replaces everything, the clipping distances included.
  pb::LidarModel imported;
  *imported.add_sensor() = lidarOn(1, "Roof", 2);
  ASSERT_TRUE(encoded.encodeProtobuf(imported));
  EXPECT_EQ(LidarPluginConfig::takeImportedModel(encoded, "exp.kor", &model).getCode(), 0);
  expectEqualMessages(model, imported);
}

TEST(LidarPluginConfig, ABundleOfAnImportedExperimentGivesTheSameModel) {
  test_support::TempDir directory;
  const pb::LidarModel sample = importedSample();
  saveBundle(directory.file("HighwayMerge.pb"), "ovix/lidarmodel", sample);

  LidarPluginConfig config;
  const zel::Error loaded = config.setConfigValue("Protobuf", directory.file("HighwayMerge.kor"));
  ASSERT_EQ(loaded.getCode(), 0) << loaded.getMessage();
  expectEqualMessages(config.getModel(), sample);
}

TEST(LidarPluginConfig, BundleFailuresLeaveTheModelAsItWas) {
  test_support::TempDir directory;
  saveBundle(directory.file("world.pb"), "ovix/worldmodel", pb::WorldModel());
  std::ofstream(directory.file("damaged.pb")) << "\x1a\x07not a bundle";
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing", "No such file or directory"},
      {"world", "no such data object"},
      {"damaged", "is not a protobuf bundle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LidarPluginConfig config;
    const std::string value = directory.file(std::string(c.file) + ".kor");
    const zel::Error error = config.setConfigValue("Protobuf", value);
    EXPECT_EQ(error.getCode(), 0x2000000);
    EXPECT_THAT(error.getMessage(), HasSubstr("\"ovix/lidarmodel\""));
    EXPECT_THAT(error.getMessage(), HasSubstr(directory.file(std::string(c.file) + ".pb")));
    EXPECT_THAT(error.getMessage(), HasSubstr(c.reason));
    expectEqualMessages(config.getModel(), freshModel());
  }
}

TEST(LidarPluginConfig, InitialDataObjectsCarryTheModelAndPerSensorIdsAndNames) {
  test_support::TempDir directory;
  pb::LidarModel model;
  *model.add_sensor() = lidarOn(11, "Roof", 101);
  model.add_sensor()->set_atmospherictransmittanceperc(90);  // no scanner settings
  *model.add_sensor() = lidarOn(13, "Gantry", 500);
  saveBundle(directory.file("exp.pb"), "ovix/lidarmodel", model);
  LidarPluginConfig config;
  ASSERT_EQ(config.setConfigValue("Protobuf", directory.file("exp.kor")).getCode(), 0);
  config.setConfigValue("ExperimentPath", directory.path());
  ASSERT_EQ(config.createModules().getCode(), 0);

  const auto& objects = config.getPluginConfigData()->getInitialDataObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].name, "ovix/lidarmodel");
  EXPECT_EQ(objects[0].flags, 12);
  EXPECT_FALSE(objects[0].isResult);
  expectEqualMessages(*objects[0].message, model);

  pb::ScannerSensorResultModel results;
  const std::pair<int, const char*> named[] = {{11, "Roof"}, {0, ""}, {13, "Gantry"}};
  for (const auto& [id, name] : named) {
    pb::ScannerSensorResult* result = results.add_sensorresult();
    result->set_uniqueid(id);
    result->set_name(name);
  }
  EXPECT_EQ(objects[1].name, "ovix/lidarresultmodel");
  EXPECT_EQ(objects[1].flags, 4);
  EXPECT_TRUE(objects[1].isResult);
  expectEqualMessages(*objects[1].message, results);

  pb::SensorsAnnotationsModel annotations;
  for (const auto& entry : named) annotations.add_annotationsmodel()->set_uniqueid(entry.first);
  EXPECT_EQ(objects[2].name, "ovix/lidarsensorannotationsmodel");
  EXPECT_EQ(objects[2].flags, 12);
  EXPECT_TRUE(objects[2].isResult);
  expectEqualMessages(*objects[2].message, annotations);
}

class LidarValidationTest : public ::testing::Test {
 protected:
  LidarValidationTest() {
    carId = test_support::addWorldObject(*experiment, "car", true).getUniqueId();
    treeId = test_support::addWorldObject(*experiment, "tree", false).getUniqueId();
  }

  void addLidar(int32_t uniqueId, const std::string& name, int32_t worldObjectId) {
    *test_support::lidarModel(*experiment).add_sensor() = lidarOn(uniqueId, name, worldObjectId);
  }

  LidarPluginConfig config;
  std::unique_ptr<ovix::pb_objects::Experiment> experiment = test_support::makeExperiment();
  int32_t carId = 0;
  int32_t treeId = 0;
};

TEST_F(LidarValidationTest, LaterLidarsMessagesComeFirstAndSensorsAreAppendedInModelOrder) {
  addLidar(21, "Lost", 999);
  addLidar(22, "Roof", carId);
  addLidar(23, "OnTree", treeId);
  addLidar(24, "AlsoLost", 998);
  std::vector<std::pair<int, std::string>> sensors = {{1, "from the caller"}};

  const std::vector<std::string> messages = config.validateExperiment(*experiment, sensors);

  EXPECT_THAT(messages,
              ElementsAre(HasSubstr("'AlsoLost'"), HasSubstr("'OnTree'"), HasSubstr("'Lost'")));
  EXPECT_THAT(sensors, ElementsAre(Pair(1, "from the caller"), Pair(21, "Lost"), Pair(22, "Roof"),
                                   Pair(23, "OnTree"), Pair(24, "AlsoLost")));
  EXPECT_EQ(config.getSensorCount(), 0);  // the experiment's lidars, not the configuration's

  auto empty = test_support::makeExperiment();
  std::vector<std::pair<int, std::string>> none;
  EXPECT_TRUE(config.validateExperiment(*empty, none).empty());
  EXPECT_TRUE(none.empty());
}

// An experiment whose data models are exactly the given ones.
class BareExperiment : public ovix::pb_objects::Experiment {
 public:
  const ovix::DataModelSet& getDataModels() const override { return models; }
  ovix::DataModelSet& getDataModels() override { return models; }
  ovix::DataModelSet models;
};

TEST(LidarValidation, MissingDataModelsAreNamedAndWrongTypesAreBadCasts) {
  LidarPluginConfig config;
  std::vector<std::pair<int, std::string>> sensors;
  const struct {
    const char* name;
    std::function<void(ovix::DataModelSet&)> fill;
    const char* missing;  // null: std::bad_cast
  } cases[] = {
      {"no lidar model",
       [](auto& m) { m.addDataModel("ovix/worldmodel", std::make_unique<pb::WorldModel>()); },
       "ovix/lidarmodel"},
      {"no world model",
       [](auto& m) { m.addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>()); },
       "ovix/worldmodel"},
      {"lidar model of another type",
       [](auto& m) {
         m.addDataModel("ovix/lidarmodel", std::make_unique<pb::WorldModel>());
         m.addDataModel("ovix/worldmodel", std::make_unique<pb::WorldModel>());
       },
       nullptr},
      {"world model of another type",
       [](auto& m) {
         m.addDataModel("ovix/lidarmodel", std::make_unique<pb::LidarModel>());
         m.addDataModel("ovix/worldmodel", std::make_unique<pb::LidarModel>());
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BareExperiment experiment;
    c.fill(experiment.models);
    if (c.missing) {
      try {
        config.validateExperiment(experiment, sensors);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(c.missing));
      }
    } else {
      EXPECT_THROW(config.validateExperiment(experiment, sensors), std::bad_cast);
    }
  }
  EXPECT_TRUE(sensors.empty());
}

TEST_F(LidarValidationTest, ForEachSensorVisitsWrappersThatLiveOnlyDuringTheCall) {
  std::function<void(ovix::pb_objects::IObject*)> unset;
  config.forEachSensor(*experiment, unset);  // no lidar: no call

  addLidar(21, "Roof", carId);
  addLidar(22, "Front", carId);
  std::vector<std::string> names;
  config.forEachSensor(*experiment, [&](ovix::pb_objects::IObject* object) {
    names.push_back(dynamic_cast<ovix::pb_objects::IUniqueName&>(*object).getUniqueName());
  });
  EXPECT_THAT(names, ElementsAre("Roof", "Front"));

  // The sanitizer build reports a wrapper left behind by the exception.
  int calls = 0;
  EXPECT_THROW(config.forEachSensor(*experiment,
                                    [&](ovix::pb_objects::IObject*) {
                                      ++calls;
                                      throw std::runtime_error("stop");
                                    }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(config.forEachSensor(*experiment, unset), std::bad_function_call);
}

}  // namespace
