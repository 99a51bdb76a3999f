#include "sensorbase/SensorPluginConfig.h"

#include <libxml/tree.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <iostream>
#include <locale>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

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

// An entry of the assignment file as read, before its sensor or federate is looked at.
struct ListedSensor {
  std::string sensorId;
  int federateId = -1;
};
struct ListedFederate {
  int federateId = -1;
  std::string hostText;
  std::string gpuText;
  bool enableOpenCL = false;
};

// Whether an element is the root's first child element of its name, for the
// parents of the entries as the file is read: the entries of one container
// come one after another, so each container is looked at once. The container
// remembered is never a dropped node: entries are dropped only from the
// container just asked about, and containers themselves are kept.
class FirstContainers {
 public:
  bool isFirst(const xmlNode* container, const char* name) {
    if (container != lastContainer_) {
      lastContainer_ = container;
      lastIsFirst_ = isFirstOfItsName(container);
    }
    return lastIsFirst_ && xmlStrcmp(container->name, BAD_CAST name) == 0;
  }

 private:
  static bool isFirstOfItsName(const xmlNode* container) {
    const xmlNode* root = container->parent;
    if (container->type != XML_ELEMENT_NODE || root == nullptr || root->type != XML_ELEMENT_NODE ||
        root->parent == nullptr || root->parent->type != XML_DOCUMENT_NODE) {
      return false;
    }
    for (const xmlNode* before = container->prev; before != nullptr; before = before->prev) {
      if (before->type == XML_ELEMENT_NODE && xmlStrcmp(before->name, container->name) == 0) {
        return false;
      }
    }
    return true;
  }

  const xmlNode* lastContainer_ = nullptr;
  bool lastIsFirst_ = false;
};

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
  const size_t size = static_cast<size_t>(count > 0 ? count : 0);
  names.reserve(size);
  for (int i = 0; i < count; ++i) names.push_back(config.getSensorName(i));
  // Only now that names is complete: the views stay valid.
  firstIndex.resize(size);
  lowestIndex.reserve(size);
  for (int i = 0; i < count; ++i) {
    // The first of a name stays.
    firstIndex[static_cast<size_t>(i)] =
        lowestIndex.emplace(names[static_cast<size_t>(i)], i).first->second;
  }
}

int SensorPluginConfig::SensorList::find(std::string_view name) const {
  const auto found = lowestIndex.find(name);
  return found == lowestIndex.end() ? -1 : found->second;
}

void SensorPluginConfig::SensorNameSet::insert(int firstIndex) {
  const size_t at = static_cast<size_t>(firstIndex);
  if (at >= assigned.size()) assigned.resize(at + 1);
  if (!assigned[at]) ++count;
  assigned[at] = true;
}

bool SensorPluginConfig::SensorNameSet::contains(int firstIndex) const {
  const size_t at = static_cast<size_t>(firstIndex);
  return at < assigned.size() && assigned[at];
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
  // What the first "SensorAssignments" and "Federates" of the root list, taken
  // from each entry as it ends and dropped from the document then, so that the
  // document stays small however many sensors the file lists.
  const bool withGpu = usesGpuAssignment();
  std::vector<ListedSensor> listedSensors;
  std::vector<ListedFederate> listedFederates;
  FirstContainers containers;
  auto take = [&](const xmlNode& entry) {
    if (containers.isFirst(entry.parent, "SensorAssignments") &&
        xmlStrcmp(entry.name, BAD_CAST "SensorAssignment") == 0) {
      ListedSensor& listed = listedSensors.emplace_back();
      XmlUtils::xmlGetProp<std::string>(&entry, "sensorId", &listed.sensorId);
      XmlUtils::xmlGetProp<int>(&entry, "federateId", &listed.federateId);
      return true;
    }
    if (containers.isFirst(entry.parent, "Federates") &&
        xmlStrcmp(entry.name, BAD_CAST "Federate") == 0) {
      ListedFederate& listed = listedFederates.emplace_back();
      XmlUtils::xmlGetProp<int>(&entry, "federateId", &listed.federateId);
      XmlUtils::xmlGetProp<std::string>(&entry, "hostId", &listed.hostText);
      listed.gpuText = sensorbase::kDefaultGpuWord;
      listed.enableOpenCL = defaultEnableOpenCL;
      if (withGpu) {
        XmlUtils::xmlGetProp<std::string>(&entry, "gpuId", &listed.gpuText);
        XmlUtils::xmlGetProp<bool>(&entry, "enableOpenCL", &listed.enableOpenCL);
      }
      return true;
    }
    return false;
  };
  ovix::XmlFileFailure failure;
  const ovix::XmlDocument document = ovix::readXmlFile(path, &failure, take);
  if (!document) {
    // The line on the standard error stream also says why, so that a user can find the fault
    // (for XML, the line of the parser's first error); the error's message stays as it is.
    std::string shown = unreadable;
    if (!failure.reason.empty()) shown.insert(shown.size() - 1, ": " + failure.reason);
    std::cerr << shown << std::flush;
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
  for (const ListedSensor& listed : listedSensors) {
    const int index = listed.sensorId.empty() ? -1 : sensors.find(listed.sensorId);
    if (index >= 0) {
      if (listed.federateId >= 0) federateSensors[listed.federateId].push_back(index);
      continue;
    }
    std::cerr << "[" << displayName << " Assignment]: Skipped unknown " << displayName << " '"
              << listed.sensorId << "'; You can check and update the " << displayName
              << " assignment in the Velorin GUI (Experiment->General Settings->Sensors->"
              << displayName << " Assignment)." << std::endl;
  }

  for (const ListedFederate& federate : listedFederates) {
    const std::string host = resolveHostName(federate.hostText);
    if (federate.federateId < 0 || host.empty() || (withGpu && !isValidGpuId(federate.gpuText))) {
      continue;
    }
    pb::SensorAssignment assignment;
    const auto listed = federateSensors.find(federate.federateId);
    if (listed != federateSensors.end()) {
      for (const int index : listed->second) {
        pb::SensorAssignment::SensorInfo* sensor = assignment.add_sensor();
        sensor->set_name(sensors.name(index));
        sensor->set_index(index);
        assignedSensorNames.insert(index);
      }
    }
    assignment.set_federateid(federate.federateId);
    assignment.set_hostname(host);
    if (withGpu) {
      assignment.set_gpuid(parseGpuId(federate.gpuText, -1));
      assignment.set_enableopencl(federate.enableOpenCL);
    }
    hostAssignments[host].push_back(std::move(assignment));
  }
  return zel::Error();
}

void SensorPluginConfig::assignUnassignedSensors(const SensorList& sensors,
                                                 HostAssignments& hostAssignments,
                                                 const SensorNameSet& assignedSensorNames) const {
  for (int i = 0; i < sensors.size(); ++i) {
    if (assignedSensorNames.contains(sensors.firstOfName(i))) continue;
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
    sensor->set_name(sensors.name(i));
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
