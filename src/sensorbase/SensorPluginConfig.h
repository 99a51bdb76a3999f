#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sensorcommon.pb.h"
#include "zel/Error.h"
#include "zel/PluginConfig.h"

// First level of the plug-in configurations: the configuration keys, the
// protobuf bundle beside the experiment file, and the execution modules of a
// run from the sensor assignment file. What a sensor kind has (its data
// models, its import, its initial data objects, its sensor list) comes from
// the levels below through the hooks.
class SensorPluginConfig : public zel::PluginConfig {
 public:
  // Codes: any std::runtime_error while loading the bundle ("Protobuf").
  static constexpr int32_t kBundleLoadFailed = 0x2000000;
  // The assignment file's codes; createModules drops them.
  static constexpr int32_t kAssignmentFileUnreadable = 30011998;  // missing, unreadable, not XML
  static constexpr int32_t kAssignmentFileNoRoot = 30011983;      // root is not "ExperimentConfig"

  // Host name to its assignments, in the order added.
  using HostAssignments = std::map<std::string, std::vector<pb::SensorAssignment>>;
  // The sensors as one createModules run sees them, read once through the
  // hooks: the names by index, and findSensorIndex's answer for each name
  // without a walk over all sensors.
  class SensorList {
   public:
    explicit SensorList(const SensorPluginConfig& config);
    // Not copied: the lookup holds views of this list's names.
    SensorList(const SensorList&) = delete;
    SensorList& operator=(const SensorList&) = delete;

    int size() const { return static_cast<int>(names.size()); }
    const std::string& name(int index) const { return names[static_cast<size_t>(index)]; }
    // The lowest index whose name equals name byte for byte; -1 if none.
    int find(std::string_view name) const;
    // The lowest index whose name equals that of the sensor at index.
    int firstOfName(int index) const { return firstIndex[static_cast<size_t>(index)]; }

   private:
    std::vector<std::string> names;
    std::vector<int> firstIndex;  // by index
    // Each distinct name, viewed in names, to its lowest index.
    std::unordered_map<std::string_view, int> lowestIndex;
  };

  // The names of the sensors the file assigned, each by the lowest index of
  // its name in the SensorList; only membership is asked.
  class SensorNameSet {
   public:
    bool empty() const { return count == 0; }
    void insert(int firstIndex);
    bool contains(int firstIndex) const;

   private:
    std::vector<bool> assigned;
    size_t count = 0;
  };

  // federateName: module name and instance-name prefix of the modules;
  // displayName: the sensor kind in the assignment messages; the assignment
  // file is <experiment folder>/<configDirName>/<assignmentsFileName>.
  SensorPluginConfig(const std::string& pluginName, const std::string& federateName,
                     const std::string& displayName, const std::string& configDirName,
                     const std::string& assignmentsFileName);
  ~SensorPluginConfig() override;

  // Keys, matched whole and case-sensitively: "KOR" (sets the experiment file
  // and imports it: loadExperimentFile's result), "Protobuf" (sets the file
  // name with the extension "kor" and fills the data models from the bundle
  // with the extension "pb": success or kBundleLoadFailed), "InstallPath",
  // "ExperimentPath". Any other key is ignored. Values are stored as given.
  zel::Error setConfigValue(const std::string& key, const std::string& value) override;
  // Publishes the initial data objects; with at least one sensor, reads the
  // assignment file and adds one module per host and federate that has
  // sensors. Always success; a broken assignment file gives one line on the
  // standard error stream.
  zel::Error createModules() override;
  zel::Error preparePlugin() override;
  zel::Error completePlugin() override;

  virtual zel::Error loadExperimentFile() = 0;
  virtual void addInitialDataObjects() = 0;
  virtual void addInitialResultDataObjects() = 0;
  // Nothing at this level.
  virtual void addInitialAnnotationDataObjects();
  virtual int getSensorCount() const = 0;
  // index: 0 to getSensorCount() - 1.
  virtual std::string getSensorName(int index) const = 0;
  // Whether assignments carry a GPU id and the OpenCL flag; false here.
  virtual bool usesGpuAssignment() const;

  // Fills every data model from the bundle beside the experiment file.
  zel::Error loadFromProtobufBundle();
  // The lowest index whose sensor name equals name byte for byte; -1 if none.
  int findSensorIndex(const std::string& name) const;

  // Reads the assignment file into the two collections: kAssignmentFileUnreadable
  // when it is missing (silently) or exists but cannot be read or parsed, and
  // kAssignmentFileNoRoot for another root; both with a line on the standard
  // error stream, except for the missing file. Entries naming unknown sensors
  // are skipped with a line each; invalid federates silently.
  zel::Error readSensorAssignments(const SensorList& sensors, HostAssignments& hostAssignments,
                                   SensorNameSet& assignedSensorNames) const;
  // Adds every sensor whose name is not in assignedSensorNames to the own
  // host's first assignment, made as federate 0 when the host has none.
  void assignUnassignedSensors(const SensorList& sensors, HostAssignments& hostAssignments,
                               const SensorNameSet& assignedSensorNames) const;
  // One execution module per assignment with sensors, host by host in the
  // map's order; none for the embedded hosts.
  void addModules(const HostAssignments& hostAssignments) const;

  // "localhost" in any case gives the own host name; any other text is kept.
  std::string resolveHostName(const std::string& hostText) const;
  // "default gpu" in any case, or decimal digits whose value fits an int.
  static bool isValidGpuId(const std::string& gpuText);
  // defaultId for "default gpu" in any case, else the text's leading decimal
  // integer (after blanks and a sign; 0 without digits); defaultId also when
  // that value does not fit an int.
  static int parseGpuId(const std::string& gpuText, int defaultId);

  // The machine's name, lower-cased in the global locale.
  const std::string& getOwnHostName() const { return ownHostName; }
  bool getDefaultEnableOpenCL() const { return defaultEnableOpenCL; }

 private:
  bool defaultEnableOpenCL;
  std::string ownHostName;
  std::string federateName;
  std::string displayName;
  std::string configDirName;
  std::string assignmentsFileName;
};
