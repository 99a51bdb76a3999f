/*
 * Tests the reading of a KOR file into a world model, without importing sensors. Each test calls
 * readWorldModel on a sample or a freshly written file and turns the resulting objects into short
 * text lines, so that order, ids, names and the sensor flag are compared at once. Where a model is
 * filled beforehand, a successful read must replace its content and a failed one must leave it as
 * it was.
 */
#include "ovix/KORWorldModelImporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using testing::HasSubstr;

// The macro must expand to a string literal when this file is compiled; the directory it names has
// to contain SampleExperiment.kor.
const std::string kDataDir = VELORIN_TEST_DATA_DIR;

// "<id or -> <name or -> <0|1>" per world object.
std::vector<std::string> describe(const pb::WorldModel& model) {
  std::vector<std::string> lines;
  for (const pb::WorldObject& object : model.worldobject()) {
    lines.push_back((object.has_uniqueid() ? std::to_string(object.uniqueid()) : "-") + " " +
                    (object.has_name() ? object.name() : "-") + " " +
                    (object.canhavesensor() ? "1" : "0"));
  }
  return lines;
}

// The one object shows up as "- previous 0", so a test can see whether the old content was kept or
// replaced.
pb::WorldModel presetModel() {
  pb::WorldModel model;
  model.add_worldobject()->set_name("previous");
  return model;
}

TEST(KORWorldModelImporter, ReadsEveryWorldObjectInTheImportersWalkOrder) {
  // Starts from a filled model, so a reader that appended to it would leave "previous" at the
  // front of the list and fail the exact match.
  pb::WorldModel model = presetModel();
  const zel::Error error =
      ovix::KORWorldModelImporter::readWorldModel(kDataDir + "/SampleExperiment.kor", &model);
  ASSERT_TRUE(error.isSuccess()) << error.getMessage();
  // Nested objects follow their parent; objects the file mounts sensors on carry them.
  EXPECT_THAT(
      describe(model),
      testing::ElementsAre("101 EgoVehicle 1", "102 TowedConeTrailer 1", "103 TrailerMud 0",
                           "201 Grass 0", "202 Birch 0", "203 Puddle 0", "301 Junction 0",
                           "302 JunctionArm 0", "303 JunctionArmEnd 0", "304 MainCarriageway 0",
                           "401 OnRamp 0", "402 Warehouse 0", "403 SpeedLimit80 0", "500 Gantry 1",
                           "- PortableTripod 1", "900 MergeLane 1"));
}

TEST(KORWorldModelImporter, ReadsUniqueIdsAsTheSensorImportersDoAndWhoCarriesSensors) {
  test_support::TempDir directory;
  const std::string path = directory.file("ids.kor");
  // Actors and sensor holders carry sensors even when the file mounts none on them.
  std::ofstream(path) << "<Experiment><Actors><Actor UniqueId=\"4\"/></Actors>"
                         "<InfraStructure><SensorHolders><SensorHolder UniqueId=\"5\"/>"
                         "</SensorHolders></InfraStructure><Environment><NatureElements>"
                         "<NatureElement UniqueId=\"12abc\"/><NatureElement UniqueId=\" 7\"/>"
                         "<NatureElement UniqueId=\"abc\"/><NatureElement UniqueId=\"\"/>"
                         "<NatureElement UniqueId=\"-3\"/><NatureElement UniqueId=\"99999999999\"/>"
                         "</NatureElements></Environment></Experiment>";
  pb::WorldModel model;
  ASSERT_TRUE(ovix::KORWorldModelImporter::readWorldModel(path, &model).isSuccess());
  // Leading digits count, so "12abc" gives 12; "abc" gives 0, an empty text leaves the id unset,
  // and 99999999999 is held at the largest 32-bit value. The sensor holder comes last although the
  // file lists it before the nature elements, so the order follows the reader's walk and not the
  // file.
  EXPECT_THAT(describe(model), testing::ElementsAre("4 - 1", "12 - 0", "7 - 0", "0 - 0", "- - 0",
                                                    "-3 - 0", "2147483647 - 0", "5 - 1"));
}

TEST(KORWorldModelImporter, FailuresNameTheFileAndLeaveTheModel) {
  test_support::TempDir directory;
  // This file is well formed and differs only in the case of the root name, so it gets past the
  // parser and fails at the check of the root element.
  const std::string wrongRoot = directory.file("wrong.kor");
  std::ofstream(wrongRoot) << "<experiment><Actors><Actor UniqueId=\"1\"/></Actors></experiment>";
  const std::string broken = directory.file("broken.kor");
  std::ofstream(broken) << "<Experiment><Actors>";
  const struct {
    std::string path;
    // Failures of reading and parsing keep the codes of KORImporter; a wrong root has a code of
    // KORWorldModelImporter.
    int32_t code;
    const char* message;
  } rows[] = {
      {directory.file("missing.kor"), ovix::KORImporter::kFileUnreadable, "missing.kor"},
      {broken, ovix::KORImporter::kFileNotWellFormed, "broken.kor"},
      {wrongRoot, ovix::KORWorldModelImporter::kNotAnExperiment,
       "wrong.kor\": The root element of the KOR file is \"experiment\", not \"Experiment\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    // Filled anew for each row, so that the last check shows what this failure alone did to the
    // model.
    pb::WorldModel model = presetModel();
    const zel::Error error = ovix::KORWorldModelImporter::readWorldModel(row.path, &model);
    EXPECT_EQ(error.getCode(), row.code);
    EXPECT_THAT(error.getMessage(), HasSubstr(row.message));
    EXPECT_THAT(describe(model), testing::ElementsAre("- previous 0"));
  }
}

}  // namespace
