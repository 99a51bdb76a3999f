// Runs lidar-host as a user runs it, on the sample experiment, and reads what it prints.
#include <gmock/gmock.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lidarhost.pb.h"
#include "support/TempDir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kExamples = VELORIN_EXAMPLES_DIR;
const std::string kExperiment = kExamples + "/UrbanCrossing.kor";
const std::string kResults = kExamples + "/UrbanCrossing.results.txtpb";
const std::string kTestAutomation = kExamples + "/UrbanCrossing.ta.txtpb";
const std::string kTestData = kExamples + "/UrbanCrossing.testdata";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LidarHostProgram : public ::testing::Test {
 protected:
  // The program with `arguments` (each quoted), its exit status and both streams.
  Outcome run(const std::vector<std::string>& arguments) {
    std::string command = std::string("'") + LIDAR_HOST_PROGRAM + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const std::string out = directory.file("out.txt");
    const std::string err = directory.file("err.txt");
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return {WEXITSTATUS(status), readFile(out), readFile(err)};
  }

  // A copy of the sample results with the text `from` replaced once, at its first occurrence.
  std::string changedResults(const std::string& from, const std::string& to,
                             const std::string& name = "changed.txtpb") {
    std::string text = readFile(kResults);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    const std::string path = directory.file(name);
    std::ofstream(path) << text;
    return path;
  }

  static std::string fromFirstStep(const std::string& out) {
    return out.substr(out.find("step 0"));
  }

  test_support::TempDir directory;
};

TEST_F(LidarHostProgram, SampleRunShowsTablesAndRecordsAndComparesClean) {
  const Outcome outcome = run(
      {"run", kExperiment, "--results", kResults, "--ta", kTestAutomation, "--compare", kTestData});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string& out = outcome.out;
  const std::regex sensorRow(
      "\\n +11  RoofLidar  +EgoVehicle +200\\.00 +16x8 +2 +16\\n +12  FrontLeftLidar +EgoVehicle "
      "+40\\.00 +32x1 +4 +4\\n +13  FrontRightLidar +EgoVehicle +40\\.00 +32x1 +4 +4\\n");
  EXPECT_TRUE(std::regex_search(out, sensorRow)) << out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex("\\n  LidarFederate  LidarFederate_0  \\S+ +default +off  RoofLidar\\n  "
                      "LidarFederate  LidarFederate_1  \\S+ +0 +on  FrontLeftLidar "
                      "FrontRightLidar\\n")))
      << out;
  EXPECT_THAT(out, HasSubstr("step 9, time 900 ms\n  RoofLidar (11): "));
  EXPECT_THAT(out, HasSubstr("       0     34     9.102        0.000    -27.08      5.47         "
                             "401     6     0.181\n"));
  EXPECT_THAT(out, HasSubstr("  test automation FrontLeftLidar (12): Range=25 NoiseRange=0.5 "
                             "NoiseRangeType=0 -> range 25 m, range noise 0.008726646259971648 "
                             "additive\n"));
  EXPECT_THAT(out, HasSubstr("\nrun: 10 steps, 100 detection records\n"
                             "compare: no mismatch in 2060 values of 4 units\n"));
}

TEST_F(LidarHostProgram, AChangedValueIsExactlyOneMismatchWithItsTolerances) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* mismatch;
    const char* summary;
  } rows[] = {
      {"range 0.02 m off",
       {"--results", changedResults("range: 13.865", "range: 13.885", "range.txtpb"), "--ta",
        kTestAutomation},
       "mismatch RoofLidar step 0 Out[2].Range: differs, recorded 13.865, actual 13.885, "
       "tolerance 0.001 % or 0.001",
       "compare: 1 mismatch in 2060 values of 4 units\n"},
      {"Doppler velocity 0.1 m/s off",
       {"--results",
        changedResults("dopplerVelocity: -1.694", "dopplerVelocity: -1.794", "doppler.txtpb"),
        "--ta", kTestAutomation},
       "mismatch RoofLidar step 0 Out[2].DopplerVelocity: differs, recorded -1.694, actual "
       "-1.794, tolerance 0.1 % or 0.05",
       "compare: 1 mismatch in 2060 values of 4 units\n"},
      {"no test-automation unit",
       {"--results", kResults},
       "mismatch FrontLeftLidar_TA: test data of a unit this run does not have",
       "compare: 1 mismatch in 1600 values of 3 units\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"run", kExperiment, "--compare", kTestData};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::vector<std::string> mismatches;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("mismatch", 0) == 0) mismatches.push_back(line);
    }
    EXPECT_THAT(mismatches, testing::ElementsAre(row.mismatch));
    EXPECT_THAT(outcome.out, HasSubstr(row.summary));
  }
}

TEST_F(LidarHostProgram, ASensorWithoutAResultInAStepReportsNothing) {
  const std::string results = directory.file("two.txtpb");
  std::ofstream(results) << "step { time: 0 result { uniqueID: 11 beamResult { beamID: 1 "
                            "objectResult { numericalID: 201 range: 5 } } } }\n"
                            "step { time: 100 }\nstep { time: 200 }\n";
  const Outcome outcome = run({"run", kExperiment, "--results", results, "--steps", "2"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("step 0, time 0 ms\n  RoofLidar (11): 1 of 16 records\n"));
  EXPECT_THAT(outcome.out, HasSubstr("step 1, time 100 ms\n  RoofLidar (11): 0 of 16 records\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\nrun: 2 steps, 1 detection records\n"));
}

TEST_F(LidarHostProgram, FailuresExitWithTwoAndNameTheProblem) {
  const std::string unknownSensor = changedResults("uniqueID: 13", "uniqueID: 99");
  const std::string malformed =
      changedResults("beamID: 34", "beamID: thirty-four", "malformed.txtpb");
  const std::string bundle = directory.file("UrbanCrossing.bundle");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {"missing experiment",
       {"run", kExamples + "/Missing.kor"},
       "setConfigValue(\"KOR\", \"" + kExamples + "/Missing.kor\") failed with zel::Error " +
           "30011991: Cannot read KOR file \"" + kExamples +
           "/Missing.kor\": No such file or directory"},
      {"missing results file",
       {"run", kExperiment, "--results", directory.file("none.txtpb")},
       directory.file("none.txtpb") + ": No such file or directory"},
      {"malformed results file",
       {"run", kExperiment, "--results", malformed},
       malformed + ":14:15: Expected integer, got: thirty"},
      {"unknown sensor id",
       {"run", kExperiment, "--results", unknownSensor},
       unknownSensor + ":117:3: no lidar sensor has the unique id 99"},
      {"missing test data",
       {"run", kExperiment, "--compare", directory.file("nothing")},
       "the test-data folder '" + directory.file("nothing") + "' does not exist"},
      {"bundle name",
       {"bundle", kExperiment, bundle},
       "the bundle file '" + bundle + "' must end in .pb"},
      {"unknown option",
       {"run", kExperiment, "--resuls", kResults},
       "not expected: " + kResults + " --resuls\nRun with --help for more information."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.err, HasSubstr(row.message));
    EXPECT_THAT(outcome.out, Not(HasSubstr("step 0")));
  }
}

TEST_F(LidarHostProgram, AResultsFileProblemIsReportedBeforeAnyOutput) {
  // Each in the last step, which a run reaches only after it has printed much.
  const std::string unknownSensor = changedResults(
      "uniqueID: 12 name: \"FrontLeftLidar\"\n"
      "    simulationTime { timestamp: 0.9 }",
      "uniqueID: 98 name: \"FrontLeftLidar\"\n"
      "    simulationTime { timestamp: 0.9 }");
  const std::string malformed =
      changedResults("time: 900", "time: 900 beamResult: 4", "malformed.txtpb");
  const std::string binary = directory.file("UrbanCrossing.binpb");
  ASSERT_EQ(run({"convert", kResults, binary}).status, 0);
  const std::string cut = directory.file("cut.binpb");
  const std::string bytes = readFile(binary);
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 10);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {"unknown sensor id",
       {"--results", unknownSensor},
       unknownSensor + ":1200:3: no lidar "
                       "sensor has the unique "
                       "id 98"},
      {"malformed step", {"--results", malformed}, malformed + ":1110:"},
      {"binary step cut short", {"--results", cut}, cut + ": step 9 (byte "},
      {"fewer steps than asked",
       {"--results", kResults, "--steps", "11"},
       "--steps 11: the results file holds 10 steps"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {"run", kExperiment, "--json"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.err, HasSubstr(row.message));
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(LidarHostProgram, StepsReadsOnlyTheStepsItRuns) {
  // A step past the second that does not parse is never read.
  const std::string results = changedResults("time: 200", "time: 200 beamResult: 4");
  const Outcome outcome = run({"run", kExperiment, "--results", results, "--steps", "2"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("\nrun: 2 steps, 20 detection records\n"));
}

TEST_F(LidarHostProgram, BinaryResultsRunAsTheTextTheyWereConvertedFrom) {
  const std::string binary = directory.file("UrbanCrossing.binpb");
  const Outcome converted = run({"convert", kResults, binary});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.out, "wrote " + binary + ": 10 steps in the binary form\n");
  const std::string text = directory.file("back.txtpb");
  ASSERT_EQ(run({"convert", binary, text}).status, 0);

  const Outcome fromText = run({"run", kExperiment, "--results", kResults, "--verbose"});
  const Outcome fromBinary = run({"run", kExperiment, "--results", binary, "--verbose"});
  const Outcome fromBack = run({"run", kExperiment, "--results", text, "--verbose"});
  ASSERT_EQ(fromText.status, 0) << fromText.err;
  EXPECT_EQ(fromBinary.out, fromText.out);
  EXPECT_EQ(fromBack.out, fromText.out);
  EXPECT_THAT(fromText.out,
              HasSubstr("\n    rec 2: Timestamp=0 ActiveBeamID=36 Range=13.865 "
                        "DopplerVelocity=-1.694 Theta=-0.43834 Phi=-0.02867 TargetID=202 "
                        "TargetTypeID=3 EnergyLoss=0.20807 Alpha=0.3937 Beta=0.08727 "
                        "DopplerVelocityTranslationX=0 DopplerVelocityTranslationY=4 "
                        "DopplerVelocityTranslationZ=0 DopplerVelocityRotationX=0 "
                        "DopplerVelocityRotationY=0 DopplerVelocityRotationZ=0\n"));

  // A file that does not read leaves nothing where it would have gone.
  const std::string malformed = changedResults("time: 900", "time: 900 beamResult: 4");
  const std::string nowhere = directory.file("never.binpb");
  const Outcome failed = run({"convert", malformed, nowhere});
  EXPECT_EQ(failed.status, 2);
  EXPECT_THAT(failed.err, HasSubstr(malformed + ":1110:"));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(LidarHostProgram, RunFromTheWrittenBundlePrintsTheSameRecords) {
  const std::string bundle = directory.file("UrbanCrossing.pb");
  const Outcome written = run({"bundle", kExperiment, bundle});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "wrote " + bundle + ": 3 lidar sensors, 5 world objects\n");

  const Outcome fromKor = run({"run", kExperiment, "--results", kResults});
  const Outcome fromBundle = run({"run", kExperiment, "--bundle", bundle, "--results", kResults});
  ASSERT_EQ(fromKor.status, 0) << fromKor.err;
  ASSERT_EQ(fromBundle.status, 0) << fromBundle.err;
  EXPECT_EQ(fromFirstStep(fromBundle.out), fromFirstStep(fromKor.out));
  EXPECT_THAT(fromBundle.out, HasSubstr("  FrontLeftLidar   EgoVehicle ")) << "the world model too";
}

TEST_F(LidarHostProgram, SensorsPrintsTheTablesAlone) {
  const Outcome outcome = run({"sensors", kExperiment});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, testing::StartsWith("Lidar sensors\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\nExecution modules\n"));
  EXPECT_THAT(outcome.out, HasSubstr("  FrontRightLidar  EgoVehicle "));
  EXPECT_THAT(outcome.out, Not(HasSubstr("step")));
}

TEST_F(LidarHostProgram, JsonLinesCarryTheSameRun) {
  const Outcome outcome = run({"run", kExperiment, "--results", kResults, "--ta", kTestAutomation,
                               "--compare", kTestData, "--json"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  int sensors = 0, modules = 0, detections = 0, inputs = 0;
  lidarhost::schema::OutputLine last;
  for (std::string line; std::getline(lines, line);) {
    lidarhost::schema::OutputLine parsed;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(line, &parsed).ok()) << line;
    sensors += parsed.has_sensor();
    modules += parsed.has_module();
    detections += parsed.has_detection();
    inputs += parsed.has_testautomation();
    if (parsed.has_detection() && parsed.detection().step() == 0 &&
        parsed.detection().record() == 0 && parsed.detection().uniqueid() == 11) {
      EXPECT_EQ(parsed.detection().range(), 9.102);
      EXPECT_EQ(parsed.detection().targetid(), 401u);
    }
    last = parsed;
  }
  EXPECT_EQ(sensors, 3);
  EXPECT_EQ(modules, 2);
  EXPECT_EQ(detections, 100);
  EXPECT_EQ(inputs, 1);
  ASSERT_TRUE(last.has_compare());
  EXPECT_EQ(last.compare().mismatches(), 0u);
  EXPECT_EQ(last.compare().comparedvalues(), 2060u);
}

}  // namespace
