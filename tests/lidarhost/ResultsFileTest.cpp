#include "ResultsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "HostRun.h"
#include "scannersensor.pb.h"
#include "support/TempDir.h"

namespace {

using testing::HasSubstr;

std::string writeFile(const test_support::TempDir& directory, const std::string& text) {
  const std::string path = directory.file("results.txtpb");
  std::ofstream(path) << text;
  return path;
}

TEST(ResultsFile, KeepsEachResultByStepAndSensor) {
  test_support::TempDir directory;
  const std::string path = writeFile(directory,
                                     "step { time: 0 result { uniqueID: 11 beamResult { beamID: 3 "
                                     "objectResult { range: 9.5 } } } }\n"
                                     "step { time: 100 }\n"
                                     "step { time: 200 result { uniqueID: 12 } result { "
                                     "uniqueID: 11 } }\n");
  const lidarhost::ResultsFile results = lidarhost::ResultsFile::read(path);
  ASSERT_EQ(results.getSteps().size(), 3u);
  EXPECT_EQ(results.getSteps()[1].time, 100);
  EXPECT_TRUE(results.getSteps()[1].results.empty());
  const auto& last = results.getSteps()[2].results;
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].uniqueId, 12);
  EXPECT_EQ(last[1].uniqueId, 11);
  EXPECT_EQ(last[1].where, path + ":3:42");

  // Each result parsed and encoded.
  const lidarhost::ResultsFile::Result& first = results.getSteps()[0].results[0];
  EXPECT_EQ(first.message.uniqueid(), 11);
  EXPECT_EQ(first.message.beamresult(0).objectresult(0).range(), 9.5);
  ASSERT_NE(first.encoding, nullptr);
  EXPECT_EQ(*first.encoding, first.message.SerializeAsString());

  EXPECT_NO_THROW(results.checkSensors({11, 12}));
  try {
    results.checkSensors({11});
    ADD_FAILURE() << "sensor 12 accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), path + ":3:18: no lidar sensor has the unique id 12");
  }
}

TEST(ResultsFile, AFileThatIsNotAResultsFileNamesFileLineAndColumn) {
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } rows[] = {
      {"syntax", "step { time: 0 }\nstep { time: 100 result { range: 3 } }\n",
       ":2:32: Message type \"pb.ScannerSensorResult\" has no field named \"range\"."},
      {"no time", "step { time: 0 }\n  step { }\n", ":2:3: the step has no time"},
      {"time not rising", "step { time: 100 }\nstep {\n  time: 100 }\n",
       ":3:3: time 100 is not above the step before (100)"},
      {"no unique id", "step { time: 0 result { name: \"a\" } }\n",
       ":1:16: the result has no uniqueID"},
      {"sensor twice", "step { time: 0 result { uniqueID: 4 } result { uniqueID: 4 } }\n",
       ":1:39: a second result of sensor 4 in the step"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempDir directory;
    const std::string path = writeFile(directory, row.text);
    try {
      lidarhost::ResultsFile::read(path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), path + row.message);
    }
  }
}

TEST(ResultsFile, ReadsOnlyRegularFiles) {
  test_support::TempDir directory;
  const std::string pipe = directory.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } rows[] = {
      {directory.file("missing.txtpb"), "No such file or directory"},
      {directory.path(), "Is a directory"},
      {pipe, "not a regular file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    try {
      lidarhost::ResultsFile::read(row.path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), row.path + ": " + row.reason);
    }
  }
}

TEST(HostRun, TestDataFileNamesStayInsideTheirFolder) {
  EXPECT_EQ(lidarhost::HostRun::unitFileName("RoofLidar_TA-2"), "RoofLidar_TA-2.txt");
  EXPECT_EQ(lidarhost::HostRun::unitFileName("../up/x y"), "%2E%2E%2Fup%2Fx%20y.txt");
  EXPECT_EQ(lidarhost::HostRun::unitFileName("\xc3\xa9"), "%C3%A9.txt");
}

}  // namespace
