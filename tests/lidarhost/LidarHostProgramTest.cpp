// Runs lidar-host as a user runs it, on the sample experiment, and reads what it prints.
#include <gmock/gmock.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lidarhost.pb.h"
#include "support/TempDir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The folder comes from a macro set by the build. The paths below are built from this string, so
// it has to stay the first of them: globals in one source file are initialized from top to bottom.
const std::string kExamples = VELORIN_EXAMPLES_DIR;
const std::string kExperiment = kExamples + "/UrbanCrossing.kor";
const std::string kResults = kExamples + "/UrbanCrossing.results.txtpb";
const std::string kTestAutomation = kExamples + "/UrbanCrossing.ta.txtpb";
// A folder with one text file per unit, named after the unit: three lidars and FrontLeftLidar_TA.
const std::string kTestData = kExamples + "/UrbanCrossing.testdata";

// The tests rely on three exit statuses: 0 for a clean run, 1 when a comparison finds a mismatch
// and 2 for a failure. `out` is empty when run() sent the standard output somewhere else.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file. A test that needs
// to tell the two apart has to check for existence as well.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names and contents of the files in a folder; empty when there is no folder.
std::map<std::string, std::string> folderContents(const std::string& folder) {
  // A map keeps the names sorted, so two folders compare equal whatever order the file system
  // lists them in.
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path().string());
  }
  return files;
}

// A shell prefix under which every file the program writes is cut at `blocks` 512-byte blocks
// and the write fails with "File too large", as on a full file system.
std::string fileSizeLimit(int blocks) {
  // Ignoring the signal makes the write return an error; otherwise the signal would end the
  // program before it could report anything. Eight blocks, for example, allow 4096 bytes. The
  // limit belongs to the shell started for one command and does not touch the test process.
  return "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; ";
}

class LidarHostProgram : public ::testing::Test {
 protected:
  // The program with `arguments` (each quoted), its exit status and both streams. `shell` goes
  // before the command in the shell; `stdoutTo` takes the standard output instead of a file
  // that is read back.
  Outcome run(const std::vector<std::string>& arguments, const std::string& shell = "",
              const std::string& stdoutTo = "") {
    // Single quotes keep spaces and shell characters in the arguments literal. An argument must
    // not contain a single quote itself, as that would end the quoting early.
    std::string command = std::string("'") + LIDAR_HOST_PROGRAM + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Each run overwrites the same two files. The contents are read into the Outcome before
    // returning, so the outcomes of several runs can still be compared later.
    const std::string out = stdoutTo.empty() ? directory.file("out.txt") : stdoutTo;
    const std::string err = directory.file("err.txt");
    const int status = std::system((shell + command + " >'" + out + "' 2>'" + err + "'").c_str());
    // A command that never ended normally has no exit status, so WEXITSTATUS below would mean
    // nothing for it.
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return {WEXITSTATUS(status), stdoutTo.empty() ? readFile(out) : "", readFile(err)};
  }

  // The sample experiment in this test's folder with `from` replaced by `to` in the KOR file.
  std::string changedExperiment(const std::string& from, const std::string& to) {
    std::string text = readFile(kExperiment);
    const auto at = text.find(from);
    // ASSERT_NE cannot be used in a function that returns a value. If the text is missing, the
    // failure is noted here and replace() then throws std::out_of_range, which ends the test.
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    const std::string path = directory.file("Changed.kor");
    std::ofstream(path) << text;
    // The configuration folder goes beside the changed KOR file, as in the examples. By default
    // this copy does not overwrite existing files, so a second call in one test would throw.
    std::filesystem::copy(kExamples + "/LidarSensorConfig", directory.file("LidarSensorConfig"));
    return path;
  }

  // Files beside the outputs that a command left behind (its staging names start with a dot).
  std::vector<std::string> hiddenFiles() const {
    std::vector<std::string> found;
    // Searches subfolders as well, since staging names may appear beside an output at any depth.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') found.push_back(name);
    }
    return found;
  }

  // A copy of the sample results with the text `from` replaced once, at its first occurrence.
  std::string changedResults(const std::string& from, const std::string& to,
                             const std::string& name = "changed.txtpb") {
    // A test that needs several changed files has to give them different names, because the
    // default name would overwrite the earlier file.
    std::string text = readFile(kResults);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    const std::string path = directory.file(name);
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // before the program reads it.
    std::ofstream(path) << text;
    return path;
  }

  // Drops the tables printed before the steps. Without a "step 0" in the text, substr() throws
  // std::out_of_range, so a run that printed no steps cannot pass as equal.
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
  // The last column is the number of records a sensor can report in a step; the step lines repeat
  // it, as in "1 of 16 records". Spaces are matched loosely where the column widths may vary.
  const std::regex sensorRow(
      "\\n +11  RoofLidar  +EgoVehicle +200\\.00 +16x8 +2 +16\\n +12  FrontLeftLidar +EgoVehicle "
      "+40\\.00 +32x1 +4 +4\\n +13  FrontRightLidar +EgoVehicle +40\\.00 +32x1 +4 +4\\n");
  EXPECT_TRUE(std::regex_search(out, sensorRow)) << out;
  // The column matched by \S+ is the host, which depends on the machine. The two rows cover both
  // GPU cases: no GPU chosen ("default") and GPU 0 chosen.
  EXPECT_TRUE(std::regex_search(
      out, std::regex("\\n  LidarFederate  LidarFederate_0  \\S+ +default +off  RoofLidar\\n  "
                      "LidarFederate  LidarFederate_1  \\S+ +0 +on  FrontLeftLidar "
                      "FrontRightLidar\\n")))
      << out;
  EXPECT_THAT(out, HasSubstr("step 9, time 900 ms\n  RoofLidar (11): "));
  EXPECT_THAT(out, HasSubstr("       0     34     9.102        0.000    -27.08      5.47         "
                             "401     6     0.181\n"));
  // The range noise is entered in degrees and shown as it is applied: 0.5 * pi / 180 = 0.0087266.
  // Type 0 is the additive noise.
  EXPECT_THAT(out, HasSubstr("  test automation FrontLeftLidar (12): Range=25 NoiseRange=0.5 "
                             "NoiseRangeType=0 -> range 25 m, range noise 0.008726646259971648 "
                             "additive\n"));
  EXPECT_THAT(out, HasSubstr("\nrun: 10 steps, 100 detection records\n"
                             "compare: no mismatch in 2060 values of 4 units\n"));
}

TEST_F(LidarHostProgram, AChangedValueIsExactlyOneMismatchWithItsTolerances) {
  // Both changed numbers lie beyond either tolerance. The range is off by 0.02, against 0.001 and
  // 0.001 % of 13.865, about 0.00014. The velocity is off by 0.1, against 0.05 and 0.1 % of 1.694,
  // about 0.0017. Without the test-automation unit, its 460 values drop out of the 2060: 10 steps
  // of 46.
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
       "tolerance 0.001 % and 0.001",
       "compare: 1 mismatch in 2060 values of 4 units\n"},
      {"Doppler velocity 0.1 m/s off",
       {"--results",
        changedResults("dopplerVelocity: -1.694", "dopplerVelocity: -1.794", "doppler.txtpb"),
        "--ta", kTestAutomation},
       "mismatch RoofLidar step 0 Out[2].DopplerVelocity: differs, recorded -1.694, actual "
       "-1.794, tolerance 0.1 % and 0.05",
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
    // A mismatch has a status of its own, so that a caller can tell it from a run that failed.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::vector<std::string> mismatches;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
      // With the start position 0, rfind() looks at the beginning of the line alone. The summary
      // line also contains the word "mismatch" but begins with "compare:", so it is not collected.
      if (line.rfind("mismatch", 0) == 0) mismatches.push_back(line);
    }
    EXPECT_THAT(mismatches, testing::ElementsAre(row.mismatch));
    EXPECT_THAT(outcome.out, HasSubstr(row.summary));
  }
}

TEST_F(LidarHostProgram, ASensorWithoutAResultInAStepReportsNothing) {
  // One result in the first step and none after it. The second step has to report 0 of 16 records,
  // which shows that the detection of the step before is not carried over.
  const std::string results = directory.file("two.txtpb");
  std::ofstream(results) << "step { time: 0 result { uniqueID: 11 beamResult { beamID: 1 "
                            "objectResult { numericalID: 300000 range: 5 } } } }\n"
                            "step { time: 100 }\nstep { time: 200 }\n";
  const Outcome outcome = run({"run", kExperiment, "--results", results, "--steps", "2"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("step 0, time 0 ms\n  RoofLidar (11): 1 of 16 records\n"));
  EXPECT_THAT(outcome.out, HasSubstr("step 1, time 100 ms\n  RoofLidar (11): 0 of 16 records\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\nrun: 2 steps, 1 detection records\n"));
  // Whole-numbered fields print as whole numbers in the verbose table too.
  const Outcome verbose = run({"run", kExperiment, "--results", results, "--verbose"});
  // A number this large would read 3e+05 in a shortest-form floating-point print.
  EXPECT_THAT(verbose.out, HasSubstr(" TargetID=300000 TargetTypeID=0 "));
}

TEST_F(LidarHostProgram, FailuresExitWithTwoAndNameTheProblemBeforeAnyOutput) {
  const std::string unknownSensor = changedResults("uniqueID: 13", "uniqueID: 99");
  // The parser stops at the hyphen, so the message quotes "thirty" and gives the line and column
  // of that word.
  const std::string malformed =
      changedResults("beamID: 34", "beamID: thirty-four", "malformed.txtpb");
  const std::string bundle = directory.file("UrbanCrossing.bundle");
  const std::string partial = directory.file("partial");
  // A complete copy of the sample test data with one unit's file taken out, so the message has to
  // name exactly that unit.
  std::filesystem::copy(kTestData, partial);
  std::filesystem::remove(partial + "/FrontLeftLidar_TA.txt");
  const std::string garbled = directory.file("garbled");
  std::filesystem::copy(kTestData, garbled);
  // Opening the stream empties the copied file first, so this one line is its whole content.
  std::ofstream(garbled + "/RoofLidar.txt") << "step 0\n";
  const std::string notes = directory.file("notes");
  std::filesystem::create_directory(notes);
  // One file that starts as test data and one that does not. The second has to keep the program
  // from replacing the folder.
  std::ofstream(notes + "/RoofLidar.txt") << "velorin-test-data 1\n";
  std::ofstream(notes + "/README.md") << "my notes\n";
  const std::string aFile = directory.file("a-file");
  std::ofstream(aFile) << "not a folder\n";
  // Problems in the last step, which a run reaches only after it has printed much.
  const std::string lastUnknown =
      changedResults("uniqueID: 12 name: \"FrontLeftLidar\"\n    simulationTime { timestamp: 0.9 }",
                     "uniqueID: 98 name: \"FrontLeftLidar\"\n    simulationTime { timestamp: 0.9 }",
                     "last-unknown.txtpb");
  // A step has no such field, so parsing stops in the last step, after nine good ones.
  const std::string lastMalformed =
      changedResults("time: 900", "time: 900 beamResult: 4", "last-malformed.txtpb");
  const std::string binary = directory.file("UrbanCrossing.binpb");
  // Asserted because the truncated file below is made from this output; without it there would be
  // no bytes to cut.
  ASSERT_EQ(run({"convert", kResults, binary}).status, 0);
  const std::string cut = directory.file("cut.binpb");
  const std::string bytes = readFile(binary);
  // Dropping the last 10 bytes leaves steps 0 to 8 whole and cuts into step 9, the one the message
  // has to name.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 10);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    // An owned string, because many messages are put together from paths of this test's folder and
    // a plain pointer into such a temporary would dangle.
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
      {"unknown sensor id in the last step",
       {"run", kExperiment, "--results", lastUnknown},
       lastUnknown + ":1200:3: no lidar sensor has the unique id 98"},
      {"malformed last step",
       {"run", kExperiment, "--results", lastMalformed},
       lastMalformed + ":1110:"},
      {"binary last step cut short",
       {"run", kExperiment, "--results", cut},
       cut + ": step 9 (byte "},
      {"fewer steps than asked",
       {"run", kExperiment, "--results", kResults, "--steps", "11"},
       "--steps 11: the results file holds 10 steps"},
      {"missing test data",
       {"run", kExperiment, "--compare", directory.file("nothing")},
       "the test-data folder '" + directory.file("nothing") + "' does not exist"},
      {"test data lacking a unit",
       {"run", kExperiment, "--results", kResults, "--ta", kTestAutomation, "--compare", partial},
       "the test-data folder '" + partial +
           "' holds no test data of the unit FrontLeftLidar_TA (FrontLeftLidar_TA.txt)"},
      {"malformed test data",
       {"run", kExperiment, "--compare", garbled},
       "starting the unit RoofLidar: Malformed test-data file '" + garbled + "/RoofLidar.txt'"},
      {"record folder holding other files",
       {"run", kExperiment, "--record", notes},
       "the record folder '" + notes + "' holds 'README.md', which is not test data"},
      {"record folder inside a file",
       {"run", kExperiment, "--record", aFile + "/testdata"},
       "cannot write '" + aFile + "/testdata': Not a directory"},
      {"record folder that is a file",
       {"run", kExperiment, "--record", aFile},
       "'" + aFile + "' is not a folder"},
      {"bundle name",
       {"bundle", kExperiment, bundle},
       "the bundle file '" + bundle + "' must end in .pb"},
      {"unknown option",
       {"run", kExperiment, "--resuls", kResults},
       "not expected: " + kResults + " --resuls\nRun with --help for more information."},
      {"no steps",
       {"run", kExperiment, "--steps", "0"},
       "--steps must be a whole number of 1 or more"},
      {"negative steps",
       {"run", kExperiment, "--steps", "-1"},
       "--steps must be a whole number of 1 or more"},
      {"steps in words",
       {"run", kExperiment, "--steps", "abc"},
       "--steps must be a whole number of 1 or more"},
      {"help as a command", {"help"}, "unknown command 'help'"},
      {"unknown command", {"foo", kExperiment}, "unknown command 'foo'"},
      {"no command", {}, "a command is required: run, sensors, bundle or convert"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.err, HasSubstr(row.message));
    // Nothing may be printed before the failure, even when the fault is in the last step. The
    // program therefore has to check the whole results file before it prints the first table.
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_THAT(folderContents(notes), testing::SizeIs(2)) << "the folder refused is kept";
  // The failed commands must not leave staging files behind either.
  EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

// Asking for help succeeds even though no experiment is given, and the text goes to the standard
// output. The bare word "help" is not a command and is refused in the test above.
TEST_F(LidarHostProgram, HelpExitsClean) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"run", "--help"},
        std::vector<std::string>{"convert", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("Usage: "));
  }
}

TEST_F(LidarHostProgram, AFailedWriteOfTheOutputExitsWithTwoAndNamesIt) {
  const std::string bundle = directory.file("UrbanCrossing.pb");
  const std::string json = directory.file("run.json");
  // On Linux, writes to /dev/full fail with "No space left on device". Even the short output of
  // `sensors` has to be flushed and checked, since an error in buffered output may not show until
  // then. The last row fails part-way instead, once the JSON file has reached 4096 bytes.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string shell;
    std::string stdoutTo;
    const char* reason;
  } rows[] = {
      {"run",
       {"run", kExperiment, "--results", kResults},
       "",
       "/dev/full",
       "No space left on device"},
      {"run --json",
       {"run", kExperiment, "--results", kResults, "--json"},
       "",
       "/dev/full",
       "No space left on device"},
      {"sensors", {"sensors", kExperiment}, "", "/dev/full", "No space left on device"},
      {"bundle", {"bundle", kExperiment, bundle}, "", "/dev/full", "No space left on device"},
      {"--json into a file on a full disk",
       {"run", kExperiment, "--results", kResults, "--json"},
       fileSizeLimit(8),
       json,
       "File too large"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = run(row.arguments, row.shell, row.stdoutTo);
    EXPECT_EQ(outcome.status, 2);
    // Compared as a whole, so the error is reported once and nothing else is written to the error
    // stream.
    EXPECT_EQ(outcome.err, std::string("lidar-host: error: cannot write the standard output: ") +
                               row.reason + "\n");
  }
  // The bundle itself could be written; what failed was the line reporting it. The command still
  // counts as failed, so its file has to go.
  EXPECT_FALSE(std::filesystem::exists(bundle)) << "a bundle whose command failed is not kept";
  EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

TEST_F(LidarHostProgram, AFailedRecordingLeavesTheFolderAsItWas) {
  const std::string refused = directory.file("refused.ta.txtpb");
  // With steps 100 ms apart, time 300 is step 3. The recording is already under way when the
  // negative range is refused.
  std::ofstream(refused) << "step { time: 300 input { uniqueID: 12 Range: -5 } }\n";
  // One failure comes from the inputs in the middle of the run, the other from the file system,
  // where a test-data file reaches the 4096-byte limit.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string shell;
    const char* message;
  } rows[] = {
      {"a refused input at step 3",
       {"--ta", refused},
       "",
       "step 3 (time 300 ms), unit FrontLeftLidar_TA: Invalid input value"},
      {"a full disk", {}, fileSizeLimit(8), "Writing test-data file '"},
  };
  const std::string earlier = directory.file("earlier");
  std::filesystem::copy(kTestData, earlier);
  // Taken once before the loops: the folder has to match this after each of the failed runs, not
  // just the first.
  const std::map<std::string, std::string> before = folderContents(earlier);
  for (const auto& row : rows) {
    // One folder exists already and has to keep its contents. The other is missing together with
    // its parent, and neither may exist afterwards.
    for (const std::string& folder : {earlier, directory.file("new/testdata")}) {
      SCOPED_TRACE(std::string(row.name) + " into " + folder);
      std::vector<std::string> arguments = {"run",    kExperiment, "--results",
                                            kResults, "--record",  folder};
      arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
      // The standard output goes to /dev/null, where the file size limit does not apply, so the
      // recording is what fails and not the printing.
      const Outcome outcome = run(arguments, row.shell, "/dev/null");
      EXPECT_EQ(outcome.status, 2);
      EXPECT_THAT(outcome.err, HasSubstr(row.message));
      EXPECT_THAT(outcome.err, Not(HasSubstr(".partial-"))) << "named by the destination";
      const std::map<std::string, std::string> none;
      // A missing folder reads as an empty map, so `none` stands for a destination that was not
      // created.
      EXPECT_EQ(folderContents(folder), folder == earlier ? before : none);
    }
    EXPECT_FALSE(std::filesystem::exists(directory.file("new"))) << "no parent folder is left";
    EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
  }
}

TEST_F(LidarHostProgram, ARecordingReplacesTheFolderWithExactlyItsUnits) {
  const std::string folder = directory.file("testdata");
  const Outcome withInputs =
      run({"run", kExperiment, "--results", kResults, "--ta", kTestAutomation, "--record", folder});
  ASSERT_EQ(withInputs.status, 0) << withInputs.err;
  // Names and contents have to be equal byte for byte, so a recording depends on nothing but the
  // inputs. The sample test data has to be recorded anew whenever its format or values change on
  // purpose.
  EXPECT_EQ(folderContents(folder), folderContents(kTestData));

  // The trailing slash names the same folder. This run has no test-automation unit, so the file
  // the first run wrote for it has to disappear; if it stayed, a later comparison would report
  // test data of a unit the run does not have.
  const Outcome without =
      run({"run", kExperiment, "--results", kResults, "--record", folder + "/"});
  ASSERT_EQ(without.status, 0) << without.err;
  std::vector<std::string> files;
  for (const auto& [name, text] : folderContents(folder)) files.push_back(name);
  // The names come out of a map and are therefore in alphabetical order.
  EXPECT_THAT(files,
              testing::ElementsAre("FrontLeftLidar.txt", "FrontRightLidar.txt", "RoofLidar.txt"));
  const Outcome compared = run({"run", kExperiment, "--results", kResults, "--compare", folder});
  EXPECT_EQ(compared.status, 0) << compared.out;
  EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

TEST_F(LidarHostProgram, AFailedBundleLeavesTheFileAsItWas) {
  const std::string earlier = directory.file("Earlier.pb");
  // The content is no real bundle, which does not matter here: the test checks just that these
  // bytes survive.
  std::ofstream(earlier) << "an earlier bundle";
  for (const std::string& bundle : {earlier, directory.file("New.pb")}) {
    SCOPED_TRACE(bundle);
    const std::string before = readFile(bundle);
    // Two blocks allow 1024 bytes, too few for the bundle but enough for the one-line error
    // message, which goes to a file under the same limit.
    const Outcome outcome = run({"bundle", kExperiment, bundle}, fileSizeLimit(2));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "lidar-host: error: Cannot write protobuf bundle \"" + bundle +
                               "\": File too large\n");
    // For the new file both reads give an empty string, whether it is missing or was left behind
    // empty. The check below tells those cases apart.
    EXPECT_EQ(readFile(bundle), before);
    EXPECT_EQ(std::filesystem::exists(bundle), bundle == earlier);
  }
  EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

TEST_F(LidarHostProgram, StepsReadsOnlyTheStepsItRuns) {
  // A step past the second that does not parse is never read, nor are test-automation inputs
  // of later steps (500 ms) checked against it.
  const std::string results = changedResults("time: 200", "time: 200 beamResult: 4");
  // The run ends after times 0 and 100, so neither the broken step at 200 ms nor the input at 500
  // ms is reached. The expected 20 records are 10 for each of the two steps.
  const Outcome outcome =
      run({"run", kExperiment, "--results", results, "--steps", "2", "--ta", kTestAutomation});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("\nrun: 2 steps, 20 detection records\n"));
}

// Converts the text to binary and back, then runs all three files. The verbose output is compared
// because it lists the fields of the records in full, so a value lost or rounded by a conversion
// would show.
TEST_F(LidarHostProgram, BinaryResultsRunAsTheTextTheyWereConvertedFrom) {
  const std::string binary = directory.file("UrbanCrossing.binpb");
  const Outcome converted = run({"convert", kResults, binary});
  ASSERT_EQ(converted.status, 0) << converted.err;
  // The step count in the message has to match the source file, which rules out a conversion that
  // stopped early.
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
  // The fault is in the last of ten steps, so nine have been read when the conversion fails, and
  // still no partial file may appear.
  const Outcome failed = run({"convert", malformed, nowhere});
  EXPECT_EQ(failed.status, 2);
  EXPECT_THAT(failed.err, HasSubstr(malformed + ":1110:"));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(LidarHostProgram, RunFromTheWrittenBundlePrintsTheSameRecords) {
  const std::string bundle = directory.file("UrbanCrossing.pb");
  const Outcome written = run({"bundle", kExperiment, bundle});
  ASSERT_EQ(written.status, 0) << written.err;
  // The world objects are counted too, because the owner of a sensor, such as EgoVehicle, has to
  // come out of the bundle later.
  EXPECT_EQ(written.out, "wrote " + bundle + ": 3 lidar sensors, 5 world objects\n");

  const Outcome fromKor = run({"run", kExperiment, "--results", kResults});
  const Outcome fromBundle = run({"run", kExperiment, "--bundle", bundle, "--results", kResults});
  ASSERT_EQ(fromKor.status, 0) << fromKor.err;
  ASSERT_EQ(fromBundle.status, 0) << fromBundle.err;
  // Compared from the first step on, so a difference in the text printed before the steps does not
  // count.
  EXPECT_EQ(fromFirstStep(fromBundle.out), fromFirstStep(fromKor.out));
  EXPECT_THAT(fromBundle.out, HasSubstr("  FrontLeftLidar   EgoVehicle ")) << "the world model too";
}

TEST_F(LidarHostProgram, SensorsPrintsTheTablesAlone) {
  const Outcome outcome = run({"sensors", kExperiment});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, testing::StartsWith("Lidar sensors\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\nExecution modules\n"));
  EXPECT_THAT(outcome.out, HasSubstr("  FrontRightLidar  EgoVehicle "));
  // Takes no results file and must not start a run, so the word "step" may not occur anywhere in
  // the output.
  EXPECT_THAT(outcome.out, Not(HasSubstr("step")));
}

// A sensor whose record count cannot be worked out is a problem for running, not for looking. The
// listing and bundling commands exit with 0 and show the reason where the count would be, while
// `run` refuses.
TEST_F(LidarHostProgram, ALidarWithoutAScanCellSizeIsListedButCannotRun) {
  const std::string experiment =
      changedExperiment("ScanPattern=\"ArrayMode\"", "ScanPattern=\"Spiral\"");
  // The same text has to turn up in the table, the JSON line, the bundle report and the error of
  // `run`.
  const std::string reason = "Cannot determine scan cell size for sensor: RoofLidar";

  const Outcome sensors = run({"sensors", experiment});
  EXPECT_EQ(sensors.status, 0) << sensors.err;
  EXPECT_THAT(sensors.out, HasSubstr("            2  unknown: " + reason + "\n"));
  EXPECT_THAT(sensors.out, HasSubstr("  FrontRightLidar  EgoVehicle "));

  // In JSON the unknown count is null, with the reason in a field of its own, so `records` never
  // switches from a number to a string.
  const Outcome json = run({"sensors", experiment, "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, HasSubstr("\"maxDetectableObjects\":2,\"records\":null,"
                                  "\"recordsProblem\":\"" +
                                  reason + "\"}}\n"));

  const Outcome bundle = run({"bundle", experiment, directory.file("Changed.pb")});
  EXPECT_EQ(bundle.status, 0) << bundle.err;
  EXPECT_THAT(bundle.out, HasSubstr("\n  RoofLidar (11): records unknown: " + reason + "\n"));

  // Refused before the first table is printed, although the other two lidars could run.
  const Outcome refused = run({"run", experiment});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "lidar-host: error: the lidar sensor RoofLidar (11) cannot run: its record count "
            "is unknown: " +
                reason + "\n");
}

// The table shows a chosen GPU 0 differently from the default. Here `gpuIDSet` carries that
// difference, since the id 0 alone would not. The sensors have their place in the list counted
// from 0, so FrontLeftLidar is 1.
TEST_F(LidarHostProgram, ModuleLinesCarryTheWholeAssignment) {
  const Outcome outcome = run({"sensors", kExperiment, "--json"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::regex_search(
      outcome.out,
      std::regex("\n\\{\"module\":\\{\"module\":\"LidarFederate\",\"instance\":"
                 "\"LidarFederate_1\",\"host\":\"[^\"]+\",\"federateID\":1,\"gpuID\":0,"
                 "\"gpuIDSet\":true,\"openCL\":true,\"openCLSet\":true,\"sensors\":\\[\\{"
                 "\"index\":1,\"name\":\"FrontLeftLidar\"\\},\\{\"index\":2,\"name\":"
                 "\"FrontRightLidar\"\\}\\]\\}\\}\n")))
      << outcome.out;
}

TEST_F(LidarHostProgram, JsonLinesAreTheSameBytesOnEveryRunWithOneTypePerField) {
  // Chosen to bring out the different kinds of line in one run: the changed range adds a mismatch,
  // and 8 steps reach the test-automation input at 500 ms, which is step 5.
  const std::vector<std::string> arguments = {
      "run",       kExperiment,     "--results", changedResults("range: 13.865", "range: 13.885"),
      "--ta",      kTestAutomation, "--steps",   "8",
      "--compare", kTestData,       "--json"};
  const Outcome first = run(arguments);
  ASSERT_EQ(first.status, 1) << first.err;
  // Repeated several times because an order that varies from run to run, such as that of a hash
  // map, can match by chance once.
  for (int again = 0; again < 4; ++again) EXPECT_EQ(run(arguments).out, first.out);

  // Per field name, over every kind of line: the JSON types it takes, null aside.
  std::map<std::string, std::set<int>> types;
  std::set<std::string> kinds;
  std::istringstream lines(first.out);
  for (std::string line; std::getline(lines, line);) {
    // Parsed into a generic Struct, which keeps the JSON type as written. The typed schema message
    // would hide a difference, since protobuf accepts both 5 and "5" for an integer field.
    google::protobuf::Struct parsed;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(line, &parsed).ok()) << line;
    // A line is an object with a single field whose name tells the kind of line. This also makes
    // the begin() below valid.
    ASSERT_EQ(parsed.fields_size(), 1) << line;
    const auto& [kind, row] = *parsed.fields().begin();
    kinds.insert(kind);
    for (const auto& [name, value] : row.struct_value().fields()) {
      // Null stands for a value that is not there, so it may appear beside the one real type of a
      // field.
      if (value.kind_case() != google::protobuf::Value::kNullValue) {
        types[name].insert(value.kind_case());
      }
    }
  }
  EXPECT_THAT(kinds, testing::ElementsAre("compare", "detection", "mismatch", "module", "run",
                                          "sensor", "testAutomation"));
  for (const auto& [name, found] : types) {
    SCOPED_TRACE(name);
    // A script that reads the lines can then rely on a field name having the same type in
    // whichever kind of line it occurs.
    EXPECT_THAT(found, testing::SizeIs(1));
  }
  for (const char* number : {"step", "time", "records", "comparedValues", "recorded"}) {
    SCOPED_TRACE(number);
    // Protobuf's own JSON form writes 64-bit integers as strings, so these fields are checked to
    // be real numbers. A name that never occurred gives an empty set here and fails the check.
    EXPECT_THAT(types[number], testing::ElementsAre(google::protobuf::Value::kNumberValue));
  }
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
    // By default this parser refuses fields the message does not have, so a field printed but not
    // declared in the schema fails here.
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(line, &parsed).ok()) << line;
    // The has_ calls return a bool, which counts as 0 or 1. The totals have to agree with the text
    // output of the same run: 3 sensors, 2 modules and 100 detections.
    sensors += parsed.has_sensor();
    modules += parsed.has_module();
    detections += parsed.has_detection();
    inputs += parsed.has_testautomation();
    if (parsed.has_detection() && parsed.detection().step() == 0 &&
        parsed.detection().record() == 0 && parsed.detection().uniqueid() == 11) {
      // The same record that the table of the sample run shows first, with beam 34 and target 401.
      // Exact equality holds only if the number was printed without loss.
      EXPECT_EQ(parsed.detection().range(), 9.102);
      EXPECT_EQ(parsed.detection().targetid(), 401u);
    }
    last = parsed;
  }
  EXPECT_EQ(sensors, 3);
  EXPECT_EQ(modules, 2);
  EXPECT_EQ(detections, 100);
  EXPECT_EQ(inputs, 1);
  // The comparison has to be the closing line. With no output at all, `last` would still be an
  // empty message and fail here.
  ASSERT_TRUE(last.has_compare());
  EXPECT_EQ(last.compare().mismatches(), 0u);
  EXPECT_EQ(last.compare().comparedvalues(), 2060u);
}

}  // namespace
