/*
 * Tests the saving of named protobuf messages into one bundle file and their loading back.
 * Messages go in with setMessage, save writes them through a file serializer, and load followed by
 * fillMessage or createMessage gets them out again. Damaged files are made by encoding a valid
 * bundle message after a small edit. Load and save report failures as error codes, whereas
 * fillMessage and createMessage throw.
 */
#include "ovix/ProtobufBundle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "lidar.pb.h"
#include "protobufbundle.pb.h"
#include "support/MessageEquality.h"
#include "support/TempDir.h"
#include "worldmodel.pb.h"

namespace {

using testing::HasSubstr;

// The name is what tells two models apart in the comparisons, for instance "Kept" in a target from
// "Roof" in a file.
pb::LidarModel lidarModel(const std::string& name) {
  pb::LidarModel model;
  model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_name(name);
  model.mutable_sensormodelbase()->set_farclippingdistance(250);
  return model;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string encoded(const ovix::bundle::BundleFile& file) {
  std::string bytes;
  file.SerializeToString(&bytes);
  return bytes;
}

// A bundle file with one entry, changed by edit before it is written.
ovix::bundle::BundleFile bundleFile(const std::function<void(ovix::bundle::BundleFile&)>& edit) {
  ovix::bundle::BundleFile file;
  file.set_format("ovix protobuf bundle");
  file.set_version(1);
  ovix::bundle::Entry* entry = file.add_entry();
  entry->set_name("ovix/lidarmodel");
  // The protobuf compiler adds the underscore to the accessor because typename is a C++ keyword.
  entry->set_typename_("pb.LidarModel");
  lidarModel("Roof").SerializeToString(entry->mutable_data());
  // Runs last, so an edit can overwrite what was set above. An empty function is skipped, since
  // calling it would throw std::bad_function_call.
  if (edit) edit(file);
  return file;
}

class ProtobufBundleTest : public ::testing::Test {
 protected:
  ovix::ProtobufBundle bundle{ovix::ModuleManager::GetInstance()};
  test_support::TempDir directory;
  // Needs directory, which is therefore declared before it.
  std::string path = directory.file("experiment.pb");
};

TEST_F(ProtobufBundleTest, SavedDataObjectsLoadBackWithTheirTypes) {
  pb::WorldModel world;
  world.add_worldobject()->set_name("car");
  bundle.setMessage("ovix/lidarmodel", lidarModel("Roof"));
  bundle.setMessage(ovix::ProtobufBundle::getWorldModelDataObjectName(), world);
  bundle.setMessage("ovix/lidarmodel", lidarModel("Front"));  // replaces
  ASSERT_EQ(bundle.save(ovix::ProtobufBundleFileSerializer(path)).getCode(), 0);

  // A second bundle, so that what is found in it can only come from the file.
  ovix::ProtobufBundle loaded(ovix::ModuleManager::GetInstance());
  ASSERT_EQ(loaded.load(ovix::ProtobufBundleFileSerializer(path)).getCode(), 0);

  EXPECT_THAT(loaded.getDataObjectNames(),
              testing::ElementsAre("ovix/lidarmodel", "ovix/worldmodel"));
  pb::LidarModel model;
  model.add_object();  // replaced, not merged
  loaded.fillMessage("ovix/lidarmodel", &model);
  test_support::expectEqualMessages(model, lidarModel("Front"));
  const auto created = loaded.createMessage("ovix/worldmodel");
  // The caller names only the data object; the type of the new message has to come from the
  // bundle.
  ASSERT_NE(dynamic_cast<pb::WorldModel*>(created.get()), nullptr);
  test_support::expectEqualMessages(*created, world);
}

TEST_F(ProtobufBundleTest, LoadFailuresAreErrorsAndFillMessageNamesThem) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    int32_t code;
    const char* reason;
  };
  const Case cases[] = {
      {"missing file", [](const std::string&) {}, ovix::ProtobufBundle::kFileUnreadable,
       "No such file or directory"},
      {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
       ovix::ProtobufBundle::kFileUnreadable, "Is a directory"},
      {"XML", [](const std::string& p) { writeFile(p, "<Experiment/>"); },
       ovix::ProtobufBundle::kNotABundle, "not in the bundle encoding"},
      {"empty file", [](const std::string& p) { writeFile(p, ""); },
       ovix::ProtobufBundle::kNotABundle, "not in the bundle encoding"},
      {"other protobuf message",
       [](const std::string& p) {
         // These are valid protobuf bytes, but of another message type, so it is not enough that
         // the content looks like protobuf.
         std::string bytes;
         lidarModel("Roof").SerializeToString(&bytes);
         writeFile(p, bytes);
       },
       ovix::ProtobufBundle::kNotABundle, "not in the bundle encoding"},
      {"version 2",
       [](const std::string& p) {
         writeFile(p, encoded(bundleFile([](auto& f) { f.set_version(2); })));
       },
       ovix::ProtobufBundle::kNotABundle, "version 2 is not supported"},
      {"name twice",
       [](const std::string& p) {
         // entry(0) stays valid while add_entry grows the field, because repeated messages are
         // held by pointer.
         writeFile(p, encoded(bundleFile([](auto& f) { *f.add_entry() = f.entry(0); })));
       },
       ovix::ProtobufBundle::kNotABundle, "data object \"ovix/lidarmodel\" appears twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const std::string file = dir.file("experiment.pb");
    c.prepare(file);
    // The same bundle is used for all rows, so each failed load must leave it empty.
    const zel::Error error = bundle.load(ovix::ProtobufBundleFileSerializer(file));
    EXPECT_EQ(error.getCode(), c.code);
    EXPECT_THAT(error.getMessage(), HasSubstr("\"" + file + "\""));
    EXPECT_THAT(error.getMessage(), HasSubstr(c.reason));
    EXPECT_TRUE(bundle.getDataObjectNames().empty());

    pb::LidarModel model = lidarModel("Kept");
    try {
      bundle.fillMessage("ovix/lidarmodel", &model);
      ADD_FAILURE() << "filled from a bundle that did not load";
    } catch (const std::runtime_error& failure) {
      EXPECT_THAT(failure.what(), HasSubstr("\"ovix/lidarmodel\""));
      // The bundle keeps the error of the failed load and repeats it in full, so a caller that
      // ignored the result of load still learns the cause here.
      EXPECT_THAT(failure.what(), HasSubstr(error.getMessage()));
    }
    // The target keeps its content, so fillMessage must not clear it before it knows that there is
    // data to fill in.
    test_support::expectEqualMessages(model, lidarModel("Kept"));
  }
}

TEST_F(ProtobufBundleTest, FillMessageRefusesMissingWrongTypedAndDamagedEntries) {
  writeFile(path, encoded(bundleFile([](ovix::bundle::BundleFile& file) {
              ovix::bundle::Entry* world = file.add_entry();
              world->set_name("ovix/worldmodel");
              world->set_typename_("pb.WorldModel");
              ovix::bundle::Entry* damaged = file.add_entry();
              damaged->set_name("damaged");
              damaged->set_typename_("pb.LidarModel");
              // 0x0a opens field 1 as a length-delimited value and 0x05 announces five bytes, but
              // only one follows.
              damaged->set_data("\x0a\x05\x0a");  // a sensor cut short
              ovix::bundle::Entry* unknown = file.add_entry();
              unknown->set_name("unknown");
              unknown->set_typename_("pb.NoSuchMessage");
            })));
  // Loading succeeds although one entry is damaged and another has an unknown type: the content of
  // an entry is checked when it is asked for, not here.
  ASSERT_EQ(bundle.load(ovix::ProtobufBundleFileSerializer(path)).getCode(), 0);

  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"absent", "the bundle has no such data object"},
      {"ovix/worldmodel", "it holds a pb.WorldModel, not a pb.LidarModel"},
      {"damaged", "its data does not parse as a pb.LidarModel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pb::LidarModel model = lidarModel("Kept");
    try {
      bundle.fillMessage(c.name, &model);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& failure) {
      EXPECT_THAT(failure.what(), HasSubstr(std::string("\"") + c.name + "\""));
      EXPECT_THAT(failure.what(), HasSubstr("\"" + path + "\""));
      EXPECT_THAT(failure.what(), HasSubstr(c.reason));
    }
    test_support::expectEqualMessages(model, lidarModel("Kept"));
  }
  // The type name has no matching message class, so there is nothing to create; the failure is an
  // exception, not a null pointer.
  EXPECT_THROW(bundle.createMessage("unknown"), std::runtime_error);
}

TEST_F(ProtobufBundleTest, SaveReportsAFileItCannotWrite) {
  // An empty file name gives the path of the directory itself, which cannot be opened for writing.
  const zel::Error error = bundle.save(ovix::ProtobufBundleFileSerializer(directory.file("")));
  EXPECT_EQ(error.getCode(), ovix::ProtobufBundle::kFileNotWritten);
  EXPECT_THAT(error.getMessage(), HasSubstr("Cannot write protobuf bundle"));
}

}  // namespace
