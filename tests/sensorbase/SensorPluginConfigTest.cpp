/*
 * Tests the sensor plugin configuration through a small fake kind of sensor whose sensors are
 * plain names. A test sets configuration values, writes an assignment file into a temporary
 * directory, calls createModules and compares the modules in the configuration data, printed as
 * one line each. The assignment file maps sensors to federates and federates to hosts; sensors it
 * does not place go to the machine's own host. The machine name is replaced before any
 * configuration is made, so the expected host does not depend on where the tests run. Messages on
 * the standard error stream are captured and compared too, as they are part of the behaviour.
 */
#include "sensorbase/SensorPluginConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ovix/ProtobufBundle.h"
#include "support/ExecutionModules.h"
#include "support/FakeHostName.h"
#include "support/TempDir.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A sensor kind of its own: its sensors are names, its data model a
// pb::SensorModelBase under "fake/model"; records which hooks ran.
class FakeConfig : public SensorPluginConfig {
 public:
  // The texts show up in the results: "Fake Sensor" in the messages, "FakeFederate" in the module
  // lines, and "FakeConfig" and "Assignments.xml" as the directory and file below the experiment
  // path.
  FakeConfig()
      : SensorPluginConfig("FakePlugin", "FakeFederate", "Fake Sensor", "FakeConfig",
                           "Assignments.xml") {}

  // Hands out a pointer to a member, so a loaded bundle writes straight into model. The map does
  // not own the message.
  std::unordered_map<std::string, google::protobuf::Message*> getDataModels() override {
    return {{"fake/model", &model}};
  }
  // Notes the file name as it stands in the configuration data at the time of the call, which
  // proves that the name is stored before the import starts.
  zel::Error loadExperimentFile() override {
    calls.push_back("load " + getPluginConfigData()->getKorFileName());
    return loadResult;
  }
  void addInitialDataObjects() override { calls.push_back("data"); }
  void addInitialResultDataObjects() override { calls.push_back("results"); }
  void addInitialAnnotationDataObjects() override { calls.push_back("annotations"); }
  int getSensorCount() const override { return static_cast<int>(names.size()); }
  // at() raises std::out_of_range for an index outside the list, so a wrong index from the code
  // under test is not read silently.
  std::string getSensorName(int index) const override { return names.at(index); }
  bool usesGpuAssignment() const override { return gpu; }

  std::vector<std::string> names{"A", "B", "C"};
  bool gpu = true;
  pb::SensorModelBase model;
  // What the import hook returns. A test sets it to an error to see that the caller receives it
  // unchanged.
  zel::Error loadResult;
  std::vector<std::string> calls;
};

// The whole line with its newline, so that the output for several unknown sensors is simply these
// strings joined in order.
std::string skippedLine(const std::string& sensorId) {
  return "[Fake Sensor Assignment]: Skipped unknown Fake Sensor '" + sensorId +
         "'; You can check and update the Fake Sensor assignment in the Velorin GUI "
         "(Experiment->General Settings->Sensors->Fake Sensor Assignment).\n";
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty one is found at every
// position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Cuts the host out of a printed module line: from "FakeFederate FakeFederate_4 @render type 0" it
// takes the part between " @" and the next space, "render". The line has to contain " @".
std::string hostOf(const std::string& moduleLine) {
  const size_t at = moduleLine.find(" @") + 2;
  return moduleLine.substr(at, moduleLine.find(' ', at) - at);
}

// The machine's name as the system gives it, and the own host it makes.
const char kMachineName[] = "Render-Node.LAB";
// The machine name has mixed case on purpose: with a name in lower case the tests could not tell
// whether it was converted.
const char kOwnHost[] = "render-node.lab";

class SensorPluginConfigTest : public ::testing::Test {
 protected:
  // Points the configuration at the temporary directory, so that a test without an assignment file
  // really finds none.
  SensorPluginConfigTest() { config.setConfigValue("ExperimentPath", directory.path()); }

  std::string assignmentFile() const { return directory.path() + "/FakeConfig/Assignments.xml"; }

  // Writing again replaces the previous content, and an existing directory is no error. The stream
  // is a temporary, so the file is closed when the function returns.
  void writeAssignments(const std::string& text) const {
    std::filesystem::create_directories(directory.path() + "/FakeConfig");
    std::ofstream(assignmentFile(), std::ios::binary) << text;
  }

  // createModules' modules, and what it wrote to the standard error stream.
  std::vector<std::string> createModules(std::string* errors = nullptr) {
    // The output is captured even when the caller does not ask for it, so expected complaints do
    // not clutter the test log.
    testing::internal::CaptureStderr();
    const zel::Error result = config.createModules();
    const std::string written = testing::internal::GetCapturedStderr();
    // Success is required on every call, also with an assignment file that cannot be read:
    // createModules then works without it.
    EXPECT_EQ(result.getCode(), 0);
    EXPECT_FALSE(result.hasMessage());
    if (errors) *errors = written;
    return test_support::describeModules(*config.getPluginConfigData());
  }

  // Members are built in the order they are declared and destroyed in reverse, so the replaced
  // name is in place for the whole life of config, and the directory exists before its path is
  // used.
  test_support::FakeHostName machine{kMachineName};  // made before any configuration
  test_support::TempDir directory;
  FakeConfig config;
};

// The keys are KOR, InstallPath, ExperimentPath and Protobuf. Any other text, also one that
// differs by case or a trailing space, is accepted with code 0 and changes nothing.
TEST_F(SensorPluginConfigTest, ActsOnTheFourKeysMatchedWholeAndCaseSensitively) {
  // An error that only the import hook can supply here, so finding it in the result of the KOR key
  // shows that it was passed on.
  config.loadResult = zel::Error(30011990);
  zel::PluginConfigData& data = *config.getPluginConfigData();

  for (const char* key : {"kor", "Kor", "KOR ", "ExperimentPath ", "installpath", "protobuf"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(config.setConfigValue(key, "/elsewhere").getCode(), 0);
  }
  EXPECT_TRUE(config.calls.empty());
  EXPECT_EQ(data.getKorFileName(), "");
  EXPECT_EQ(data.getExperimentPath(), directory.path());
  EXPECT_EQ(data.getInstallDir(), "");

  // Values are stored exactly as given: spaces at the ends and backslashes are kept.
  EXPECT_EQ(config.setConfigValue("InstallPath", " /opt/velorin ").getCode(), 0);
  EXPECT_EQ(config.setConfigValue("ExperimentPath", "runs\\exp 1 ").getCode(), 0);
  const zel::Error imported = config.setConfigValue("KOR", "exp 1.kor ");
  EXPECT_EQ(imported.getCode(), 30011990);
  EXPECT_FALSE(imported.hasMessage());
  EXPECT_EQ(data.getInstallDir(), " /opt/velorin ");
  EXPECT_EQ(data.getExperimentPath(), "runs\\exp 1 ");
  EXPECT_EQ(data.getKorFileName(), "exp 1.kor ");
  EXPECT_THAT(config.calls, ElementsAre("load exp 1.kor "));
}

// The extension is what follows the last dot of the file name, not of the path:
// "D:/runs.2020/exp1" has none and just gets ".kor", and "exp1.tar.gz" loses only ".gz".
TEST_F(SensorPluginConfigTest, ProtobufStoresTheKorNameAndReadsTheBundleBesideIt) {
  const struct {
    const char* value;
    const char* korFileName;
  } cases[] = {
      {"D:/runs/exp1.xml", "D:/runs/exp1.kor"},
      {"D:/runs.2020/exp1", "D:/runs.2020/exp1.kor"},
      {"exp1.tar.gz", "exp1.tar.kor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const zel::Error error = config.setConfigValue("Protobuf", c.value);
    // The KOR name is stored although the load fails, so it is set before the bundle is read.
    EXPECT_EQ(config.getPluginConfigData()->getKorFileName(), c.korFileName);
    // No bundle there: the load fails, naming the .pb file.
    EXPECT_EQ(error.getCode(), SensorPluginConfig::kBundleLoadFailed);
    EXPECT_THAT(error.getMessage(), HasSubstr(replaced(c.korFileName, ".kor", ".pb")));
  }
  EXPECT_TRUE(config.calls.empty());  // never the KOR import

  pb::SensorModelBase stored;
  stored.set_farclippingdistance(250);
  ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
  // The key has to be the one that getDataModels returns, since it connects the stored message
  // with config.model.
  bundle.setMessage("fake/model", stored);
  ASSERT_EQ(bundle.save(ovix::ProtobufBundleFileSerializer(directory.file("exp1.pb"))).getCode(),
            0);
  // The value names an .xml file that does not exist. Only its path matters, because the bundle is
  // looked for beside it as exp1.pb.
  const zel::Error loaded = config.setConfigValue("Protobuf", directory.file("exp1.xml"));
  EXPECT_EQ(loaded.getCode(), 0) << loaded.getMessage();
  EXPECT_FALSE(loaded.hasMessage());
  // The value reached the member through the pointer from getDataModels.
  EXPECT_EQ(config.model.farclippingdistance(), 250);
  EXPECT_TRUE(config.calls.empty());
}

TEST_F(SensorPluginConfigTest, CreateModulesWithoutSensorsPublishesTheDataModelOnly) {
  config.names.clear();
  // A file that would cause a complaint if it were read, so the empty error output below means
  // that it was not opened for parsing.
  writeAssignments("<broken");
  std::string errors;
  EXPECT_TRUE(createModules(&errors).empty());
  EXPECT_THAT(config.calls, ElementsAre("data"));
  EXPECT_EQ(errors, "");  // the file was not read

  // One sensor is enough to bring in the other two hooks, in this order. The broken file is read
  // this time, and its message is captured by the helper.
  config.names = {"A"};
  config.calls.clear();
  createModules();
  EXPECT_THAT(config.calls, ElementsAre("data", "results", "annotations"));
}

// For a name that occurs twice the lower index wins, so Front gives 1 and not 2. A name that is
// not there gives -1, and so does the empty name.
TEST_F(SensorPluginConfigTest, FindSensorIndexGivesTheFirstExactMatch) {
  config.names = {"Rear", "Front", "Front"};
  const SensorPluginConfig::SensorList sensors(config);
  const std::pair<const char*, int> cases[] = {
      {"Front", 1}, {"Rear", 0}, {"front", -1}, {"Front ", -1}, {"", -1}};
  for (const auto& [name, index] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(config.findSensorIndex(name), index);
    EXPECT_EQ(sensors.find(name), index);  // the lookup the file reading uses
  }
  config.names.clear();
  EXPECT_EQ(config.findSensorIndex(""), -1);
  EXPECT_EQ(SensorPluginConfig::SensorList(config).find(""), -1);

  // Many names, some shared: 500 sensors of 300 names.
  for (int i = 0; i < 500; ++i) config.names.push_back("S" + std::to_string(i % 300));
  const SensorPluginConfig::SensorList many(config);
  std::vector<int> wrong;
  for (int i = 0; i < 500; ++i) {
    // Wrong indices are collected instead of checked one by one, so a broken lookup gives a single
    // message with the list and not hundreds of failures.
    if (many.find(config.names[i]) != i % 300 || many.firstOfName(i) != i % 300) wrong.push_back(i);
  }
  EXPECT_THAT(wrong, testing::IsEmpty());
  EXPECT_EQ(many.find("S300"), -1);
}

TEST_F(SensorPluginConfigTest, UnknownSensorIdsAreSkippedWhateverTheNumberOfNames) {
  // Counts of distinct names that fill a lookup table sized to the names
  // alone, where the search for an unknown name would never end.
  for (const int count : {1, 2, 4, 8, 9}) {
    SCOPED_TRACE(count);
    // A configuration of its own for each count, so that no names or modules of the previous round
    // are left in it.
    FakeConfig fresh;
    fresh.setConfigValue("ExperimentPath", directory.path());
    fresh.names.clear();
    for (int i = 0; i < count; ++i) fresh.names.push_back("S" + std::to_string(i));
    writeAssignments(
        "<ExperimentConfig><SensorAssignments><SensorAssignment sensorId='Unknown' "
        "federateId='1'/><SensorAssignment sensorId='S0' federateId='1'/>"
        "<SensorAssignment sensorId='s0' federateId='1'/></SensorAssignments>"
        "<Federates><Federate federateId='1' hostId='render'/></Federates></ExperimentConfig>");
    // Captured here by hand, because the helper of the fixture works on config and not on this
    // object.
    testing::internal::CaptureStderr();
    fresh.createModules();
    // The messages follow the order of the file. S0 stands between the two unknown ids and is
    // taken without a message; s0 is unknown because case counts.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), skippedLine("Unknown") + skippedLine("s0"));
    std::vector<std::string> expected{
        "FakeFederate FakeFederate_1 @render type 0 fed 1 gpu -1 ocl 0 [0:S0]"};
    // Every sensor but S0 stays on the own host: a count of 4 gives "1:S1 2:S2 3:S3". With a count
    // of 1 nothing is left over, and no module is expected for the own host.
    std::string others;
    for (int i = 1; i < count; ++i) {
      others += (i > 1 ? " " : "") + std::to_string(i) + ":S" + std::to_string(i);
    }
    if (count > 1) {
      // This line comes second because hosts are in byte order and "render" is a prefix of
      // "render-node.lab".
      expected.push_back(std::string("FakeFederate FakeFederate_0 @") + kOwnHost +
                         " type 0 fed 0 gpu -1 ocl 0 [" + others + "]");
    }
    EXPECT_EQ(test_support::describeModules(*fresh.getPluginConfigData()), expected);
  }
}

// Validity and value are separate questions. "1.0" and "3 " are invalid, yet parsing returns their
// leading digits, 1 and 3. A caller that must refuse such texts therefore has to ask isValidGpuId
// first.
TEST(SensorPluginConfigGpu, GpuIdsAreTheDefaultWordOrDigitsThatFitAnInt) {
  const struct {
    const char* text;
    bool valid;
    int parsed;
  } cases[] = {
      {"default gpu", true, -1},
      {"DEFAULT GPU", true, -1},
      {"Default Gpu", true, -1},
      {"007", true, 7},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"", true, 0},  // no character that is not a digit
      {"2147483648", false, -1},
      {"99999999999999999999", false, -1},
      {"gpu1", false, 0},
      {"-1", false, -1},
      {"1.0", false, 1},
      {"3 ", false, 3},
      {" 3", false, 3},
      {"default gpu ", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(SensorPluginConfig::isValidGpuId(c.text), c.valid);
    // The second argument is the value for the default word. Numbers that do not fit an int also
    // come out as -1 here: 2147483648 is one above the largest int.
    EXPECT_EQ(SensorPluginConfig::parseGpuId(c.text, -1), c.parsed);
  }
}

// Only the word localhost is translated, in any case but without extra spaces. Every other text
// comes back unchanged, even the machine's own name, so a file that uses that name with capitals
// means another host.
TEST_F(SensorPluginConfigTest, TheOwnHostIsTheMachineNameLowerCasedAndLocalhostInAnyCase) {
  EXPECT_EQ(config.getOwnHostName(), kOwnHost);
  const std::pair<const char*, const char*> cases[] = {
      {"localhost", kOwnHost},
      {"LocalHost", kOwnHost},
      {"localhost ", "localhost "},
      {kMachineName, kMachineName},  // only the word localhost means the own host
      {"RENDER-NODE.LAB", "RENDER-NODE.LAB"},
      {"", ""},
  };
  for (const auto& [text, host] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(config.resolveHostName(text), host);
  }
}

// Each case makes the file unusable in another way. The returned error and the printed line are
// checked separately: the line adds a reason to the message, and a missing file returns an error
// but prints nothing, since having no assignment file is normal.
TEST_F(SensorPluginConfigTest, AssignmentFileUnreadableOrWithAnotherRootIsReportedAndSkipped) {
  const std::string unreadable =
      assignmentFile() + ": Failed to read Fake Sensor assignment file or parse xml content\n";
  // The standard error stream's line adds why.
  const auto because = [&](const std::string& reason) {
    // Takes off the final newline, appends the reason and puts the newline back, so the result is
    // still one line.
    return unreadable.substr(0, unreadable.size() - 1) + ": " + reason + "\n";
  };
  const std::string noRoot = "Failed to find Experiment node in xml file\n";
  const struct {
    const char* name;
    std::function<void()> prepare;
    int32_t code;
    std::string message;
    std::string errors;
  } cases[] = {
      {"missing", [] {}, 30011998, unreadable, ""},
      {"directory", [this] { std::filesystem::create_directories(assignmentFile()); }, 30011998,
       unreadable, because("Is a directory")},
      // The entries before the fault are neither reported nor taken.
      // The standard error stream names the first fault: the rest of the file fails after it.
      {"unquoted attribute",
       [this] {
         // The value without quotes stands on the third line of this text, which is the line
         // number expected in the message.
         writeAssignments(
             "<ExperimentConfig>\n<SensorAssignments>\n<SensorAssignment sensorId=A>\n"
             "</SensorAssignment>\n</SensorAssignments>\n</ExperimentConfig>\n");
       },
       30011998, unreadable, because("line 3: AttValue: \" or ' expected")},
      {"not XML",
       [this] {
         // X is no known sensor and A is one. If entries were handled while the file was still
         // being parsed, X would be reported as skipped and A would be in the assigned set before
         // the missing end tags are noticed.
         writeAssignments(
             "<ExperimentConfig><SensorAssignments><SensorAssignment sensorId='X' "
             "federateId='1'/><SensorAssignment sensorId='A' federateId='1'/>"
             "</SensorAssignments><Federates><Federate federateId='1' hostId='render'/>");
       },
       30011998, unreadable, because("line 1: Premature end of data in tag Federates line 1")},
      {"empty", [this] { writeAssignments(""); }, 30011998, unreadable,
       because("line 1: Document is empty")},
      {"root in lower case",
       [this] {
         // Well-formed XML with the wrong root name, so it gets another code and message than a
         // file that cannot be parsed. The unknown X is not reported, because the lists below such
         // a root are not looked at.
         writeAssignments(
             "<experimentconfig><SensorAssignments><SensorAssignment sensorId='X' "
             "federateId='1'/></SensorAssignments></experimentconfig>");
       },
       30011983, noRoot, noRoot},
      // Last: a reader that blocks on a pipe hangs here.
      {"named pipe",
       [this] {
         std::filesystem::create_directories(directory.path() + "/FakeConfig");
         // Opening a pipe for reading normally waits until someone opens it for writing, and
         // nobody does here. The reader has to notice that this is not a regular file.
         ASSERT_EQ(::mkfifo(assignmentFile().c_str(), 0600), 0);
       },
       30011998, unreadable, because("not a regular file")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. A directory of the same name would stop the file from
    // being written, and mkfifo fails on an existing path.
    std::filesystem::remove_all(directory.path() + "/FakeConfig");
    c.prepare();
    const SensorPluginConfig::SensorList sensors(config);
    SensorPluginConfig::HostAssignments hosts;
    SensorPluginConfig::SensorNameSet assigned;
    testing::internal::CaptureStderr();
    const zel::Error error = config.readSensorAssignments(sensors, hosts, assigned);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(error.getCode(), c.code);
    EXPECT_EQ(error.getMessage(), c.message);
    // Nothing may be half filled in after an error, since createModules goes on with these
    // containers and would place sensors by them.
    EXPECT_TRUE(hosts.empty());
    EXPECT_TRUE(assigned.empty());
  }
  // createModules goes on with every sensor on the own host.
  std::string errors;
  // The pipe is still there, as the directory is cleared only at the start of a round. All three
  // sensors stay in one module with federate 0 and the default GPU -1.
  EXPECT_THAT(createModules(&errors),
              ElementsAre("FakeFederate FakeFederate_0 @" + config.getOwnHostName() +
                          " type 0 fed 0 gpu -1 ocl 0 [0:A 1:B 2:C]"));
  EXPECT_EQ(errors, because("not a regular file"));  // the pipe of the last case
}

// Each case gives the content of an assignment file and the modules that must come out of it. The
// rules in short: a sensor goes to the federates with its federate id, a federate makes a module
// on its host, and the sensors left over go to the first usable federate of the own host, or to a
// new federate 0 there if the file has none.
TEST_F(SensorPluginConfigTest, AssignmentFileSplitsTheSensorsOverHostsAndFederates) {
  const std::string kPrefix = "FakeFederate FakeFederate_";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // the content of "ExperimentConfig"; none: no file
    // The position in this list is the index printed in front of each name in the module lines.
    std::vector<std::string> sensors;
    // Written without the common prefix. "4 @render type 0 fed 4 gpu 2 ocl 1 [0:A]" is federate 4
    // on host render with GPU 2 and OpenCL on, holding sensor 0 named A.
    std::vector<std::string> modules;  // "$own": the own host; any order of hosts
    std::string errors;
    // False for a kind of sensor without GPU assignment. The module then has neither setting,
    // printed as "gpu - ocl -", and even an invalid gpuId in the file no longer drops the
    // federate.
    bool gpu = true;
  };
  const std::vector<std::string> abc = {"A", "B", "C"};
  // Whether a sensor is left over is decided by its name. With the names A, B, A and A assigned to
  // render, index 0 goes to render and B to the own host, while index 2 appears in no module
  // because its name counts as assigned. Sensors of an embedded host count as assigned too,
  // although no module is made for them. A federate that is dropped for a bad GPU id, or that is
  // not in the file, gives its sensors back to the own host.
  const Case cases[] = {
      {"no file: all on the own host",
       std::nullopt,
       abc,
       {"0 @$own type 0 fed 0 gpu -1 ocl 0 [0:A 1:B 2:C]"},
       ""},
      {"unassigned sensors of one name each keep their index",
       std::nullopt,
       {"A", "B", "A"},
       {"0 @$own type 0 fed 0 gpu -1 ocl 0 [0:A 1:B 2:A]"},
       ""},
      {"a federate that is not in the file leaves its sensors to the own host",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='4'/>"
       "<SensorAssignment sensorId='B' federateId='3'/></SensorAssignments>"
       "<Federates><Federate federateId='4' hostId='render' gpuId='2' enableOpenCL='true'/>"
       "</Federates>",
       abc,
       {"4 @render type 0 fed 4 gpu 2 ocl 1 [0:A]", "0 @$own type 0 fed 0 gpu -1 ocl 0 [1:B 2:C]"},
       ""},
      {"the own host's first federate takes the unassigned ones",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='5'/></SensorAssignments>"
       "<Federates><Federate federateId='5' hostId='render'/>"
       "<Federate federateId='7' hostId='localhost' gpuId='3'/>"
       "<Federate federateId='8' hostId='LOCALHOST'/></Federates>",
       abc,
       {"5 @render type 0 fed 5 gpu -1 ocl 0 [0:A]", "7 @$own type 0 fed 7 gpu 3 ocl 0 [1:B 2:C]"},
       ""},
      {"an invalid GPU id drops the federate",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='B' federateId='2'/>"
       "<SensorAssignment sensorId='C' federateId='3'/>"
       "<SensorAssignment sensorId='D' federateId='4'/>"
       "<SensorAssignment sensorId='E' federateId='5'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='render' gpuId='gpu1'/>"
       "<Federate federateId='2' hostId='render' gpuId='-1'/>"
       "<Federate federateId='3' hostId='render' gpuId='2147483648'/>"
       "<Federate federateId='4' hostId='render' gpuId='DEFAULT GPU'/>"
       "<Federate federateId='5' hostId='render' gpuId='007'/></Federates>",
       {"A", "B", "C", "D", "E"},
       {"4 @render type 0 fed 4 gpu -1 ocl 0 [3:D]", "5 @render type 0 fed 5 gpu 7 ocl 0 [4:E]",
        "0 @$own type 0 fed 0 gpu -1 ocl 0 [0:A 1:B 2:C]"},
       ""},
      {"without GPU assignment the GPU attributes are not read",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='render' gpuId='gpu1' enableOpenCL='true'/>"
       "</Federates>",
       abc,
       {"1 @render type 0 fed 1 gpu - ocl - [0:A]", "0 @$own type 0 fed 0 gpu - ocl - [1:B 2:C]"},
       "",
       false},
      {"LocalHost is the own host, the machine's name as given or in capitals other hosts",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='B' federateId='2'/>"
       "<SensorAssignment sensorId='C' federateId='3'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='LocalHost'/>"
       "<Federate federateId='2' hostId='RENDER-NODE.LAB'/>"
       "<Federate federateId='3' hostId='Render-Node.LAB'/></Federates>",
       {"A", "B", "C", "D"},
       {"1 @$own type 0 fed 1 gpu -1 ocl 0 [0:A 3:D]",
        "2 @RENDER-NODE.LAB type 0 fed 2 gpu -1 ocl 0 [1:B]",
        "3 @Render-Node.LAB type 0 fed 3 gpu -1 ocl 0 [2:C]"},
       ""},
      {"a federate id given twice: both federates get its sensors",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='render'/>"
       "<Federate federateId='1' hostId='render2'/></Federates>",
       abc,
       {"1 @render type 0 fed 1 gpu -1 ocl 0 [0:A]", "1 @render2 type 0 fed 1 gpu -1 ocl 0 [0:A]",
        "0 @$own type 0 fed 0 gpu -1 ocl 0 [1:B 2:C]"},
       ""},
      {"a sensor listed twice is assigned twice",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='A' federateId='1'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='localhost'/></Federates>",
       abc,
       {"1 @$own type 0 fed 1 gpu -1 ocl 0 [0:A 0:A 1:B 2:C]"},
       ""},
      {"a shared name refers to the first sensor and assigns both",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='render'/></Federates>",
       {"A", "B", "A"},
       {"1 @render type 0 fed 1 gpu -1 ocl 0 [0:A]", "0 @$own type 0 fed 0 gpu -1 ocl 0 [1:B]"},
       ""},
      {"embedded hosts get no module and keep their sensors",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='B' federateId='2'/></SensorAssignments>"
       "<Federates><Federate federateId='1' hostId='[EMBEDDED]'/>"
       "<Federate federateId='2' hostId='velorin_embedded_host'/></Federates>",
       abc,
       {"0 @$own type 0 fed 0 gpu -1 ocl 0 [2:C]"},
       ""},
      {"unknown and empty sensor ids are reported, odd federate ids read as the reader does",
       "<SensorAssignments><SensorAssignment federateId='1'/>"
       "<SensorAssignment sensorId='A' federateId='x'/><SensorAssignment sensorId='B'/>"
       "<SensorAssignment sensorId='a' federateId='0'/>"
       "<SensorAssignment sensorId='C' federateId='-1'/></SensorAssignments>"
       "<Federates><Federate federateId='0' hostId='render'/></Federates>",
       abc,
       {"0 @render type 0 fed 0 gpu -1 ocl 0 [0:A]", "0 @$own type 0 fed 0 gpu -1 ocl 0 [1:B 2:C]"},
       skippedLine("") + skippedLine("a")},
      {"federates without id or host are skipped",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='B' federateId='2'/></SensorAssignments>"
       "<Federates><Federate federateId='-1' hostId='localhost'/><Federate hostId='localhost'/>"
       "<Federate federateId='-1' hostId='render'/><Federate hostId='render'/>"
       "<Federate federateId='1' hostId=''/><Federate federateId='2'/></Federates>",
       abc,
       {"0 @$own type 0 fed 0 gpu -1 ocl 0 [0:A 1:B 2:C]"},
       ""},
      {"a negative federate id on the own host takes nothing; the next federate there does",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='-2'/></SensorAssignments>"
       "<Federates><Federate federateId='-2' hostId='localhost'/>"
       "<Federate federateId='6' hostId='localhost'/></Federates>",
       abc,
       {"6 @$own type 0 fed 6 gpu -1 ocl 0 [0:A 1:B 2:C]"},
       ""},
      {"the lists in either order; only their own entries count",
       "<Federates><Federate federateId='1' hostId='render'/></Federates>"
       "<SensorAssignments>text<Other sensorId='B' federateId='1'/>"
       "<SensorAssignment sensorId='A' federateId='1'>"
       "<SensorAssignment sensorId='C' federateId='1'/></SensorAssignment></SensorAssignments>"
       "<SensorAssignment sensorId='B' federateId='1'/>",
       abc,
       {"1 @render type 0 fed 1 gpu -1 ocl 0 [0:A]", "0 @$own type 0 fed 0 gpu -1 ocl 0 [1:B 2:C]"},
       ""},
      {"only the first lists count",
       "<SensorAssignments><SensorAssignment sensorId='B' federateId='2'/></SensorAssignments>"
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/></SensorAssignments>"
       "<Federates><Federate federateId='2' hostId='render'/></Federates>"
       "<Federates><Federate federateId='1' hostId='render'/></Federates>",
       abc,
       {"2 @render type 0 fed 2 gpu -1 ocl 0 [1:B]", "0 @$own type 0 fed 0 gpu -1 ocl 0 [0:A 2:C]"},
       ""},
      {"hosts in byte order, federates of a host in file order",
       "<SensorAssignments><SensorAssignment sensorId='A' federateId='1'/>"
       "<SensorAssignment sensorId='B' federateId='2'/>"
       "<SensorAssignment sensorId='C' federateId='3'/>"
       "<SensorAssignment sensorId='D' federateId='4'/>"
       "<SensorAssignment sensorId='E' federateId='5'/></SensorAssignments>"
       "<Federates><Federate federateId='5' hostId='beta'/><Federate federateId='4' "
       "hostId='alpha2'/>"
       "<Federate federateId='3' hostId='alpha'/><Federate federateId='2' hostId='Alpha'/>"
       "<Federate federateId='1' hostId='alpha'/></Federates>",
       {"A", "B", "C", "D", "E"},
       {"2 @Alpha type 0 fed 2 gpu -1 ocl 0 [1:B]", "3 @alpha type 0 fed 3 gpu -1 ocl 0 [2:C]",
        "1 @alpha type 0 fed 1 gpu -1 ocl 0 [0:A]", "4 @alpha2 type 0 fed 4 gpu -1 ocl 0 [3:D]",
        "5 @beta type 0 fed 5 gpu -1 ocl 0 [4:E]"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new configuration for each case, because the names and the GPU switch differ and no module
    // may carry over.
    FakeConfig fresh;
    fresh.setConfigValue("ExperimentPath", directory.path());
    fresh.names = c.sensors;
    fresh.gpu = c.gpu;
    // Removes the file of the previous case, which the cases without a file would otherwise read.
    std::filesystem::remove_all(directory.path() + "/FakeConfig");
    if (c.file)
      writeAssignments("<?xml version='1.0'?><ExperimentConfig>" + *c.file + "</ExperimentConfig>");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fresh.createModules().getCode(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);

    std::vector<std::string> expected;
    for (const std::string& line : c.modules) {
      // Completes the short form: "0 @$own type 0" becomes "FakeFederate FakeFederate_0
      // @render-node.lab type 0".
      expected.push_back(kPrefix + replaced(line, "$own", kOwnHost));
    }
    // Sorts by host alone and keeps the written order within a host, so federate 3 stays ahead of
    // 1 on alpha, as in the file. Capitals come before small letters in byte order, which puts
    // Alpha before alpha and RENDER-NODE.LAB before render-node.lab.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return hostOf(a) < hostOf(b); });
    // Compares whole lines in order, so a missing module, an extra one or two swapped ones all
    // fail.
    EXPECT_EQ(test_support::describeModules(*fresh.getPluginConfigData()), expected);
  }
}

// The entity b stands for an assignment of B and is used before and after the entry of A. B must
// still be left over and go to the own host, while the direct entry of A between the two
// references is found.
TEST_F(SensorPluginConfigTest, EntriesInTheContentOfAnEntityDoNotCount) {
  writeAssignments(
      "<!DOCTYPE ExperimentConfig [<!ENTITY b \"<SensorAssignment sensorId='B' "
      "federateId='1'/>\">]><ExperimentConfig><SensorAssignments>&b;"
      "<SensorAssignment sensorId='A' federateId='1'/>&b;</SensorAssignments><Federates>"
      "<Federate federateId='1' hostId='render'/></Federates></ExperimentConfig>");
  EXPECT_THAT(createModules(),
              testing::UnorderedElementsAre(
                  "FakeFederate FakeFederate_1 @render type 0 fed 1 gpu -1 ocl 0 [0:A]",
                  "FakeFederate FakeFederate_0 @" + config.getOwnHostName() +
                      " type 0 fed 0 gpu -1 ocl 0 [1:B 2:C]"));
}

// Configuration data of a host that starts the modules' debug builds.
class SuffixData : public zel::PluginConfigData {
 public:
  // Asks for the suffix. It is added to the module name, which becomes "FakeFederated"; the
  // federate name FakeFederate_12 stays as it is.
  bool useModuleNameSuffix() const override { return true; }
};

TEST_F(SensorPluginConfigTest, ModuleNamesGetTheSuffixWhenTheDataAsksForIt) {
  SuffixData data;
  // The path that the fixture set went into the previous data object, so this one needs it again
  // for the assignment file to be found.
  data.setExperimentPath(directory.path());
  config.setPluginConfigData(&data);
  writeAssignments(
      "<ExperimentConfig><SensorAssignments><SensorAssignment sensorId='B' federateId='12'/>"
      "</SensorAssignments><Federates><Federate federateId='12' hostId='localhost'/>"
      "</Federates></ExperimentConfig>");
  createModules();
  // Stops the test if there is no module, because the next line reads the first element.
  ASSERT_EQ(data.getModules().size(), 1u);
  // The assigned sensor stands first and the left over ones follow in the order of their index,
  // hence 1, 0, 2.
  EXPECT_EQ(test_support::describeModule(*data.getModules()[0]),
            "FakeFederated FakeFederate_12 @" + config.getOwnHostName() +
                " type 0 fed 12 gpu -1 ocl 0 [1:B 0:A 2:C]");
  // data is destroyed at the end of this test, but config belongs to the fixture and lives longer.
  // Taking the pointer out keeps config from holding the address of a dead object.
  config.setPluginConfigData(nullptr);
}

}  // namespace
