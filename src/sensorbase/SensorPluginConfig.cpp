#include "sensorbase/SensorPluginConfig.h"

#include <libxml/tree.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <iostream>
#include <locale>
#include <optional>
#include <stdexcept>

#include "ovix/FileReading.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "ovix/ProtobufBundleFileSerializer.h"
#include "sensorbase/NumberText.h"
#include "sensorbase/SensorNames.h"
#include "sensorbase/XmlAttributeReaders.h"
#include "zel/HostName.h"

namespace {

std::string withExtension(const std::string& fileName, const char* extension) {
  return boost::filesystem::path(fileName).replace_extension(extension).string();
}

// What C's atoi gives where it is defined; nothing for values past the int
// range, where atoi is undefined.
std::optional<int> atoiValue(const std::string& text) {
  try {
    return sensorbase::stoi(text);
  } catch (const std::invalid_argument&) {
    return 0;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

bool isDefaultGpu(const std::string& gpuText) {
  return boost::algorithm::iequals(gpuText, sensorbase::kDefaultGpuWord, std::locale());
}

}  // namespace

SensorPluginConfig::SensorPluginConfig(const std::string& pluginName,
                                       const std::string& federateName_,
                                       const std::string& displayName_,
                                       const std::string& configDirName_,
                                       const std::string& assignmentsFileName_)
    : zel::PluginConfig(pluginName),
      defaultEnableOpenCL(false),
      ownHostName(boost::algorithm::to_lower_copy(zel::getHostName(), std::locale())),
      federateName(federateName_),
      displayName(displayName_),
      configDirName(configDirName_),
      assignmentsFileName(assignmentsFileName_) {}

SensorPluginConfig::~SensorPluginConfig() = default;

SensorPluginConfig::SensorList::SensorList(const SensorPluginConfig& config) {
  const int count = config.getSensorCount();
  names.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) names.push_back(config.getSensorName(i));
  // Views only once names no longer moves; emplace keeps the first of a name.
  firstIndex.reserve(names.size());
  for (int i = 0; i < count; ++i) firstIndex.emplace(names[static_cast<size_t>(i)], i);
}

int SensorPluginConfig::SensorList::find(const std::string& name) const {
  const auto found = firstIndex.find(name);
  return found == firstIndex.end() ? -1 : found->second;
}

zel::Error SensorPluginConfig::setConfigValue(const std::string& key, const std::string& value) {
  zel::PluginConfigData* data = getPluginConfigData();
  if (key == "KOR") {
    data->setKorFileName(value);
    return loadExperimentFile();
  }
  if (key == "Protobuf") {
    data->setKorFileName(withExtension(value, "kor"));
    return loadFromProtobufBundle();
  }
  if (key == "InstallPath") {
    data->setInstallDir(value);
  } else if (key == "ExperimentPath") {
    data->setExperimentPath(value);
  }
  return zel::Error();
}

zel::Error SensorPluginConfig::createModules() {
  addInitialDataObjects();
  if (getSensorCount() <= 0) return zel::Error();
  addInitialResultDataObjects();
  addInitialAnnotationDataObjects();
  const SensorList sensors(*this);
  HostAssignments hostAssignments;
  SensorNameSet assignedSensorNames;
  // A missing or broken file leaves both empty: every sensor goes to the own host.
  readSensorAssignments(sensors, hostAssignments, assignedSensorNames);
  assignUnassignedSensors(sensors, hostAssignments, assignedSensorNames);
  addModules(hostAssignments);
  return zel::Error();
}

zel::Error SensorPluginConfig::preparePlugin() { return zel::Error(); }

zel::Error SensorPluginConfig::completePlugin() { return zel::Error(); }

void SensorPluginConfig::addInitialAnnotationDataObjects() {}

bool SensorPluginConfig::usesGpuAssignment() const { return false; }

zel::Error SensorPluginConfig::loadFromProtobufBundle() {
  try {
    const std::string bundleFile = withExtension(getPluginConfigData()->getKorFileName(), "pb");
    ovix::ProtobufBundle bundle(ovix::ModuleManager::GetInstance());
    // Its result needs no check: after a failed load, fillMessage throws with
    // the reason.
    bundle.load(ovix::ProtobufBundleFileSerializer(bundleFile));
    for (const auto& [name, message] : getDataModels()) bundle.fillMessage(name, message);
  } catch (const std::runtime_error& error) {
    return zel::Error(kBundleLoadFailed, error.what());
  }
  return zel::Error();
}

int SensorPluginConfig::findSensorIndex(const std::string& name) const {
  for (int i = 0; i < getSensorCount(); ++i) {
    if (getSensorName(i) == name) return i;
  }
  return -1;
}

zel::Error SensorPluginConfig::readSensorAssignments(const SensorList& sensors,
                                                     HostAssignments& hostAssignments,
                                                     SensorNameSet& assignedSensorNames) const {
  const std::string path =
      getPluginConfigData()->getExperimentPath() + "/" + configDirName + "/" + assignmentsFileName;
  const std::string unreadable =
      path + ": Failed to read " + displayName + " assignment file or parse xml content\n";
  // Throws for failures other than absence (a folder on the way that cannot be searched).
  if (!boost::filesystem::exists(path)) return zel::Error(kAssignmentFileUnreadable, unreadable);
  ovix::XmlFileFailure failure;
  const ovix::XmlDocument document = ovix::readXmlFile(path, &failure);
  if (!document) {
    std::cerr << unreadable << std::flush;
    return zel::Error(kAssignmentFileUnreadable, unreadable);
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "ExperimentConfig") != 0) {
    const std::string noRoot = "Failed to find Experiment node in xml file\n";
    std::cerr << noRoot << std::flush;
    return zel::Error(kAssignmentFileNoRoot, noRoot);
  }

  // Listed sensors by federate id, in file order, by index; the name at an
  // index is the listed name.
  std::map<int, std::vector<int>> federateSensors;
  const xmlNode* assignments = XmlUtils::xmlGetFirstChildNode(root, "SensorAssignments");
  for (const xmlNode* item = XmlUtils::xmlGetFirstChildNode(assignments, "SensorAssignment");
       item != nullptr; item = XmlUtils::xmlGetNextSimilarNode(item)) {
    std::string sensorId;
    XmlUtils::xmlGetProp<std::string>(item, "sensorId", &sensorId);
    int federateId = -1;
    XmlUtils::xmlGetProp<int>(item, "federateId", &federateId);
    const int index = sensorId.empty() ? -1 : sensors.find(sensorId);
    if (index >= 0) {
      if (federateId >= 0) federateSensors[federateId].push_back(index);
      continue;
    }
    std::cerr << "[" << displayName << " Assignment]: Skipped unknown " << displayName << " '"
              << sensorId << "'; You can check and update the " << displayName
              << " assignment in the Velorin GUI (Experiment->General Settings->Sensors->"
              << displayName << " Assignment)." << std::endl;
  }

  const bool withGpu = usesGpuAssignment();
  const xmlNode* federates = XmlUtils::xmlGetFirstChildNode(root, "Federates");
  for (const xmlNode* federate = XmlUtils::xmlGetFirstChildNode(federates, "Federate");
       federate != nullptr; federate = XmlUtils::xmlGetNextSimilarNode(federate)) {
    int federateId = -1;
    XmlUtils::xmlGetProp<int>(federate, "federateId", &federateId);
    std::string hostText;
    XmlUtils::xmlGetProp<std::string>(federate, "hostId", &hostText);
    const std::string host = resolveHostName(hostText);
    std::string gpuText = sensorbase::kDefaultGpuWord;
    bool enableOpenCL = defaultEnableOpenCL;
    if (withGpu) {
      XmlUtils::xmlGetProp<std::string>(federate, "gpuId", &gpuText);
      XmlUtils::xmlGetProp<bool>(federate, "enableOpenCL", &enableOpenCL);
    }
    if (federateId < 0 || host.empty() || (withGpu && !isValidGpuId(gpuText))) continue;

    pb::SensorAssignment assignment;
    const auto listed = federateSensors.find(federateId);
    if (listed != federateSensors.end()) {
      for (const int index : listed->second) {
        pb::SensorAssignment::SensorInfo* sensor = assignment.add_sensor();
        sensor->set_name(sensors.name(index));
        sensor->set_index(index);
        assignedSensorNames.insert(sensors.name(index));
      }
    }
    assignment.set_federateid(federateId);
    assignment.set_hostname(host);
    if (withGpu) {
      assignment.set_gpuid(parseGpuId(gpuText, -1));
      assignment.set_enableopencl(enableOpenCL);
    }
    hostAssignments[host].push_back(std::move(assignment));
  }
  return zel::Error();
}

void SensorPluginConfig::assignUnassignedSensors(const SensorList& sensors,
                                                 HostAssignments& hostAssignments,
                                                 const SensorNameSet& assignedSensorNames) const {
  for (int i = 0; i < sensors.size(); ++i) {
    const std::string& name = sensors.name(i);
    if (assignedSensorNames.count(name) != 0) continue;
    std::vector<pb::SensorAssignment>& own = hostAssignments[ownHostName];
    if (own.empty()) {
      pb::SensorAssignment& fallback = own.emplace_back();
      fallback.set_federateid(0);
      fallback.set_hostname(ownHostName);
      if (usesGpuAssignment()) {
        fallback.set_gpuid(-1);
        fallback.set_enableopencl(defaultEnableOpenCL);
      }
    }
    pb::SensorAssignment::SensorInfo* sensor = own.front().add_sensor();
    sensor->set_index(i);
    sensor->set_name(name);
  }
}

void SensorPluginConfig::addModules(const HostAssignments& hostAssignments) const {
  zel::PluginConfigData* data = getPluginConfigData();
  for (const auto& [host, assignments] : hostAssignments) {
    // The host runs these federates itself; the plug-in adds no module for them.
    if (host == sensorbase::kEmbeddedHostName || host == sensorbase::kEmbeddedHostAlias) continue;
    for (const pb::SensorAssignment& assignment : assignments) {
      if (assignment.sensor_size() == 0) continue;
      zel::ExecutionInfo* module = data->addModule();
      module->executionType = 0;
      module->setModuleName(federateName);
      if (data->useModuleNameSuffix()) module->setModuleName(module->getModuleName() + "d");
      module->setInstanceName(federateName + "_" + std::to_string(assignment.federateid()));
      module->setHostName(host);
      module->getEncodedData().encodeProtobuf(assignment);
    }
  }
}

std::string SensorPluginConfig::resolveHostName(const std::string& hostText) const {
  if (boost::algorithm::iequals(hostText, sensorbase::kOwnHostWord, std::locale())) {
    return ownHostName;
  }
  return hostText;
}

bool SensorPluginConfig::isValidGpuId(const std::string& gpuText) {
  if (isDefaultGpu(gpuText)) return true;
  return gpuText.find_first_not_of("0123456789") == std::string::npos &&
         atoiValue(gpuText).has_value();
}

int SensorPluginConfig::parseGpuId(const std::string& gpuText, int defaultId) {
  if (isDefaultGpu(gpuText)) return defaultId;
  return atoiValue(gpuText).value_or(defaultId);
}
