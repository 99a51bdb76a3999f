// The sensor assignment file through createModules of the lidar configuration,
// on a model of up to six lidars (two of them named alike, one without a name),
// in a scratch experiment folder. The modules are checked against the rules of
// the file, written out once more here:
// - createModules reports success, and writes to the standard error stream
//   exactly the lines the rules give (a broken file, each unknown sensor);
// - every sensor is in a module or on an embedded host, itself or, for a later
//   sensor of a shared name, through the first sensor of that name;
// - every module's instance name, host and sensors match its assignment;
// - the modules are those the rules give, in their order.
//
// Input: a byte whose bits 0-2 give the number of lidars (0 to 6, 7 as 6) and
// bits 3-4 the file: 0 and 1 written from the input, 2 absent, 3 a folder in
// its place. With bit 5 the rest of the input is the file as it is; otherwise
// it is built from the input: a byte for the root element's name, then items
// of a kind byte and a few choice bytes each, every choice an index into a
// small table of the texts that matter to the rules (the own host name among
// them), one past the table's end for an absent attribute.
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "lidar.pb.h"
#include "lidar/LidarPluginConfig.h"
#include "ovix/FileReading.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "sensorbase/XmlAttributeReaders.h"
#include "sensorcommon.pb.h"
#include "support/TempDir.h"
#include "xmlutils/XmlUtils.h"
#include "zel/HostName.h"

namespace {

const std::vector<std::string> kLidarNames = {"Front", "Rear", "Front", "front", "", "Roof Lidar"};

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const std::string& ownHost() {
  static const std::string host = lowerCased(zel::getHostName());
  return host;
}

// The scratch experiment: a bundle per number of lidars, and the assignment file's folder.
class Experiment {
 public:
  Experiment() {
    std::filesystem::create_directories(folder_.file("LidarSensorConfig"));
    for (std::size_t count = 0; count <= kLidarNames.size(); ++count) {
      pb::LidarModel model;
      for (std::size_t i = 0; i < count; ++i) {
        pb::SensorBase* base = model.add_sensor()->mutable_scannersensor()->mutable_sensorbase();
        base->set_uniqueid(static_cast<std::int32_t>(100 + i));
        base->set_name(kLidarNames[i]);
      }
      ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
      bundle.setMessage("ovix/lidarmodel", model);
      const zel::Error saved = bundle.save(ovix::ProtobufBundleFileSerializer(bundleOf(count)));
      FUZZ_CHECK(saved.getCode() == 0, saved.getMessage());
    }
  }

  std::string path() const { return folder_.path(); }
  std::string bundleOf(std::size_t count) const {
    return folder_.file("lidars-" + std::to_string(count) + ".pb");
  }
  std::string assignmentFile() const {
    return folder_.file("LidarSensorConfig/LidarSensorAssignments.xml");
  }

 private:
  test_support::TempDir folder_;
};

// ---- The file built from the input ----

std::string choose(fuzzsupport::ByteReader& input, const std::vector<std::string>& table,
                   const char* attribute) {
  const std::size_t choice = input.byte() % (table.size() + 1);
  if (choice == table.size()) return "";  // absent
  return std::string(" ") + attribute + "=\"" + table[choice] + "\"";
}

std::string builtFile(fuzzsupport::ByteReader& input) {
  static const std::vector<std::string> kRoots = {"ExperimentConfig", "experimentconfig",
                                                  "Experiment"};
  static const std::vector<std::string> kSensorIds = {"Front",      "Rear",  "front", "",
                                                      "Roof Lidar", "Radar", "Roof"};
  static const std::vector<std::string> kNumbers = {"0", "1",  "2",          "3",   "-1", "007",
                                                    "x", " 2", "2147483648", "1e3", "+1", ""};
  static const std::vector<std::string> kHosts = {"",
                                                  "localhost",
                                                  "LocalHost",
                                                  ownHost(),
                                                  upperCased(ownHost()),
                                                  "[EMBEDDED]",
                                                  "velorin_embedded_host",
                                                  "[embedded]",
                                                  "node-b",
                                                  "Node-B",
                                                  "node-a"};
  static const std::vector<std::string> kGpuIds = {
      "default gpu", "DEFAULT GPU", "0",  "1",          "007",        "-1",
      "gpu1",        "1.0",         "3 ", "2147483647", "2147483648", ""};
  static const std::vector<std::string> kBools = {"true", "false", "TRUE", "1", "yes", ""};

  // The root's children in file order, each a list of its own children.
  struct Block {
    std::string name;
    std::string children;
  };
  std::vector<Block> blocks;
  auto current = [&](const char* name) -> std::string& {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
      if (it->name == name) return it->children;
    }
    blocks.push_back({name, ""});
    return blocks.back().children;
  };
  const std::string root = kRoots[input.byte() % kRoots.size()];
  while (!input.empty()) {
    switch (input.byte() % 6) {
      case 0:
        current("SensorAssignments") += "<SensorAssignment" +
                                        choose(input, kSensorIds, "sensorId") +
                                        choose(input, kNumbers, "federateId") + "/>\n";
        break;
      case 1:
        current("Federates") += "<Federate" + choose(input, kNumbers, "federateId") +
                                choose(input, kHosts, "hostId") + choose(input, kGpuIds, "gpuId") +
                                choose(input, kBools, "enableOpenCL") + "/>\n";
        break;
      case 2:  // only the first of each container counts
        blocks.push_back({input.byte() % 2 ? "Federates" : "SensorAssignments", ""});
        break;
      case 3:  // an element of a name that does not count, where the counted ones go
        current("SensorAssignments") += "<sensorassignment" +
                                        choose(input, kSensorIds, "sensorId") +
                                        choose(input, kNumbers, "federateId") + "/>\n";
        break;
      case 4:  // a federate outside its container
        blocks.push_back({"Federate", "<Federate federateId=\"0\" hostId=\"localhost\"/>\n"});
        break;
      default:  // a few bytes as they are
        current(input.byte() % 2 ? "Federates" : "SensorAssignments") += input.text(16);
    }
  }
  std::string text = "<?xml version=\"1.0\"?>\n<" + root + ">\n";
  for (const Block& block : blocks) {
    text += "<" + block.name + ">\n" + block.children + "</" + block.name + ">\n";
  }
  return text + "</" + root + ">\n";
}

// ---- The rules of the assignment file ----

struct Assignment {
  std::int32_t federateId = 0;
  std::string host;
  std::int32_t gpuId = -1;
  bool enableOpenCL = false;
  std::vector<int> sensors;  // indexes
};

struct Outcome {
  std::map<std::string, std::vector<Assignment>> hosts;
  std::string errors;  // what goes to the standard error stream
};

int firstIndexOf(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

bool isEmbedded(const std::string& host) {
  return host == "[EMBEDDED]" || host == "velorin_embedded_host";
}

// The GPU id of a valid text: "default gpu" in any case, or decimal digits of an int.
bool gpuIdOf(const std::string& text, std::int32_t* id) {
  if (lowerCased(text) == "default gpu") {
    *id = -1;
    return true;
  }
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return false;
  }
  *id = static_cast<std::int32_t>(value);
  return true;
}

const xmlNode* firstChild(const xmlNode* parent, const char* name) {
  for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) {
      return child;
    }
  }
  return nullptr;
}

std::vector<const xmlNode*> childrenNamed(const xmlNode* parent, const char* name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) {
      found.push_back(child);
    }
  }
  return found;
}

void readFile(const std::string& path, const std::vector<std::string>& names, Outcome& outcome,
              std::set<std::string>& assigned) {
  if (!std::filesystem::exists(path)) return;
  ovix::XmlFileFailure failure;
  const ovix::XmlDocument document = ovix::readXmlFile(path, &failure);
  if (!document) {
    outcome.errors = path + ": Failed to read Lidar Sensor assignment file or parse xml content";
    if (!failure.reason.empty()) outcome.errors += ": " + failure.reason;
    outcome.errors += "\n";
    return;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "ExperimentConfig") != 0) {
    outcome.errors = "Failed to find Experiment node in xml file\n";
    return;
  }
  std::map<int, std::vector<int>> listed;
  for (const xmlNode* item :
       childrenNamed(firstChild(root, "SensorAssignments"), "SensorAssignment")) {
    std::string sensorId;
    XmlUtils::xmlGetProp<std::string>(item, "sensorId", &sensorId);
    int federateId = -1;
    XmlUtils::xmlGetProp<int>(item, "federateId", &federateId);
    const int index = sensorId.empty() ? -1 : firstIndexOf(names, sensorId);
    if (index < 0) {
      outcome.errors += "[Lidar Sensor Assignment]: Skipped unknown Lidar Sensor '" + sensorId +
                        "'; You can check and update the Lidar Sensor assignment in the Velorin "
                        "GUI (Experiment->General Settings->Sensors->Lidar Sensor Assignment).\n";
    } else if (federateId >= 0) {
      listed[federateId].push_back(index);
    }
  }
  for (const xmlNode* item : childrenNamed(firstChild(root, "Federates"), "Federate")) {
    Assignment assignment;
    int federateId = -1;
    XmlUtils::xmlGetProp<int>(item, "federateId", &federateId);
    XmlUtils::xmlGetProp<std::string>(item, "hostId", &assignment.host);
    if (lowerCased(assignment.host) == "localhost") assignment.host = ownHost();
    std::string gpuText = "default gpu";
    XmlUtils::xmlGetProp<std::string>(item, "gpuId", &gpuText);
    XmlUtils::xmlGetProp<bool>(item, "enableOpenCL", &assignment.enableOpenCL);
    if (federateId < 0 || assignment.host.empty() || !gpuIdOf(gpuText, &assignment.gpuId)) {
      continue;
    }
    assignment.federateId = federateId;
    assignment.sensors = listed[federateId];
    for (const int index : assignment.sensors) assigned.insert(names[index]);
    outcome.hosts[assignment.host].push_back(assignment);
  }
}

Outcome applyRules(const std::string& path, const std::vector<std::string>& names) {
  Outcome outcome;
  if (names.empty()) return outcome;
  std::set<std::string> assigned;
  readFile(path, names, outcome, assigned);
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    if (assigned.count(names[i])) continue;
    std::vector<Assignment>& own = outcome.hosts[ownHost()];
    if (own.empty()) {
      own.emplace_back();
      own.back().host = ownHost();
    }
    own.front().sensors.push_back(i);
  }
  return outcome;
}

pb::SensorAssignment encoded(const Assignment& assignment, const std::vector<std::string>& names) {
  pb::SensorAssignment message;
  message.set_federateid(assignment.federateId);
  message.set_hostname(assignment.host);
  message.set_gpuid(assignment.gpuId);
  message.set_enableopencl(assignment.enableOpenCL);
  for (const int index : assignment.sensors) {
    pb::SensorAssignment::SensorInfo* sensor = message.add_sensor();
    sensor->set_index(index);
    sensor->set_name(names[index]);
  }
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = fuzzsupport::silenceProtobufLog();
  (void)quiet;
  static const Experiment experiment;
  fuzzsupport::ByteReader input(data, size);
  const std::uint8_t mode = input.byte();
  const std::size_t lidars = std::min<std::size_t>(mode & 7, kLidarNames.size());
  const std::vector<std::string> names(kLidarNames.begin(), kLidarNames.begin() + lidars);

  const std::string file = experiment.assignmentFile();
  std::filesystem::remove_all(file);
  switch ((mode >> 3) & 3) {
    case 2:
      break;
    case 3:
      std::filesystem::create_directory(file);
      break;
    default: {
      const std::string text = mode & 32 ? input.rest() : builtFile(input);
      std::ofstream(file, std::ios::binary) << text;
    }
  }

  LidarPluginConfig config;
  const zel::Error loaded = config.setConfigValue("Protobuf", experiment.bundleOf(lidars));
  FUZZ_CHECK(loaded.getCode() == 0, "the bundle did not load: " + loaded.getMessage());
  config.setConfigValue("ExperimentPath", experiment.path());
  std::ostringstream errors;
  std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
  const zel::Error result = config.createModules();
  std::cerr.rdbuf(standardError);

  FUZZ_CHECK(result.getCode() == 0 && !result.hasMessage(),
             "createModules failed: " + result.getMessage());
  const Outcome expected = applyRules(file, names);
  FUZZ_CHECK(errors.str() == expected.errors,
             "standard error:\n" + errors.str() + "expected:\n" + expected.errors);

  const zel::PluginConfigData& configData = *config.getPluginConfigData();
  const std::size_t objects = configData.getInitialDataObjects().size();
  FUZZ_CHECK(objects == (names.empty() ? 1u : 3u), std::to_string(objects) + " data objects");

  // Each module on its own, and which sensors the modules hold.
  std::set<int> covered;
  for (const auto& module : configData.getModules()) {
    pb::SensorAssignment assignment;
    FUZZ_CHECK(module->getEncodedData().getKind() == zel::EncodedData::kKindProtobuf &&
                   assignment.ParseFromString(module->getEncodedData().getPayload()),
               "a module without an assignment");
    FUZZ_CHECK(
        module->getInstanceName() == "LidarFederate_" + std::to_string(assignment.federateid()),
        module->getInstanceName() + " for federate " + std::to_string(assignment.federateid()));
    FUZZ_CHECK(module->getHostName() == assignment.hostname() && !isEmbedded(module->getHostName()),
               "module on host " + module->getHostName());
    FUZZ_CHECK(assignment.sensor_size() > 0, "a module without sensors");
    for (const pb::SensorAssignment::SensorInfo& sensor : assignment.sensor()) {
      FUZZ_CHECK(sensor.index() >= 0 && sensor.index() < static_cast<int>(names.size()) &&
                     names[sensor.index()] == sensor.name(),
                 "sensor " + std::to_string(sensor.index()) + " named '" + sensor.name() + "'");
      covered.insert(sensor.index());
    }
  }
  for (const auto& [host, assignments] : expected.hosts) {
    if (!isEmbedded(host)) continue;
    for (const Assignment& assignment : assignments) {
      covered.insert(assignment.sensors.begin(), assignment.sensors.end());
    }
  }
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    FUZZ_CHECK(covered.count(i) || covered.count(firstIndexOf(names, names[i])),
               "sensor " + std::to_string(i) + " is in no module");
  }

  // The modules the rules give: host by host, each host's in file order.
  std::vector<std::string> wanted;
  for (const auto& [host, assignments] : expected.hosts) {
    if (isEmbedded(host)) continue;
    for (const Assignment& assignment : assignments) {
      if (!assignment.sensors.empty()) wanted.push_back(encoded(assignment, names).DebugString());
    }
  }
  std::vector<std::string> made;
  for (const auto& module : configData.getModules()) {
    pb::SensorAssignment assignment;
    assignment.ParseFromString(module->getEncodedData().getPayload());
    FUZZ_CHECK(module->getModuleName() == "LidarFederate" && module->executionType == 0,
               "module " + module->getModuleName());
    made.push_back(assignment.DebugString());
  }
  std::string listing;
  for (const std::string& text : made) listing += "--\n" + text;
  FUZZ_CHECK(made == wanted, "the modules are not those of the rules:\n" + listing);
  return 0;
}
