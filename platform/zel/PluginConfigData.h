#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zel/Api.h"
#include "zel/ExecutionInfo.h"

namespace zel {

// A data object a plug-in publishes for a run, with its initial content.
struct ZEL_API InitialDataObject {
  // Flags of how the run uses the object (other bits are kept, unused here):
  static constexpr int32_t kWritable = 4;  // data interfaces may write into it
  static constexpr int32_t kShared = 8;    // its initial content goes to every federate

  std::string name;
  std::unique_ptr<google::protobuf::Message> message;  // a copy of what was passed
  int32_t flags = 0;
  bool isResult = false;  // published as a result data object
};

// What one plug-in's configuration stores for a run: the experiment's file and
// folders, the execution modules and the initial data objects. Strings are
// stored as given. Not thread-safe.
class ZEL_API PluginConfigData {
 public:
  PluginConfigData();
  virtual ~PluginConfigData();
  PluginConfigData(const PluginConfigData&) = delete;
  PluginConfigData& operator=(const PluginConfigData&) = delete;

  void setKorFileName(const std::string& fileName) { korFileName_ = fileName; }
  const std::string& getKorFileName() const { return korFileName_; }
  void setExperimentPath(const std::string& path) { experimentPath_ = path; }
  const std::string& getExperimentPath() const { return experimentPath_; }
  void setInstallDir(const std::string& path) { installDir_ = path; }
  const std::string& getInstallDir() const { return installDir_; }

  // A new, empty module appended to the modules; the data owns it.
  ExecutionInfo* addModule();
  // The modules in the order added.
  const std::vector<std::unique_ptr<ExecutionInfo>>& getModules() const { return modules_; }

  // Publish a copy of message under name (the message may be a temporary).
  // flags: InitialDataObject's bits. Names are not checked for repeats.
  void addInitialDataObject(const std::string& name, const google::protobuf::Message& message,
                            int32_t flags);
  void addInitialResultDataObject(const std::string& name, const google::protobuf::Message& message,
                                  int32_t flags);
  // The same taking the message itself, without a copy: for a message built
  // only to be published. A null message is refused (std::invalid_argument).
  void addInitialResultDataObject(const std::string& name,
                                  std::unique_ptr<google::protobuf::Message> message,
                                  int32_t flags);
  // Both kinds in the order published.
  const std::vector<InitialDataObject>& getInitialDataObjects() const { return initialObjects_; }

  // Whether module names get "d" appended (the framework then starts the
  // modules' debug builds). False here; a host that wants it overrides this.
  virtual bool useModuleNameSuffix() const;

 private:
  void publish(const std::string& name, std::unique_ptr<google::protobuf::Message> message,
               int32_t flags, bool isResult);

  std::string korFileName_;
  std::string experimentPath_;
  std::string installDir_;
  std::vector<std::unique_ptr<ExecutionInfo>> modules_;
  std::vector<InitialDataObject> initialObjects_;
};

}  // namespace zel
