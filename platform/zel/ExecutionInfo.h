#pragma once

#include <cstdint>
#include <string>

#include "zel/Api.h"
#include "zel/EncodedData.h"

namespace zel {

// One execution module of a run: which module the framework starts, under
// which instance name, on which host, with which start data.
class ZEL_API ExecutionInfo {
 public:
  // How the framework runs the module: 0 starts it as a federate process of
  // the run on its host. -1 until the plug-in sets it; other values mean
  // nothing here.
  int32_t executionType = -1;

  ExecutionInfo();
  ~ExecutionInfo();
  ExecutionInfo(const ExecutionInfo&) = delete;
  ExecutionInfo& operator=(const ExecutionInfo&) = delete;

  void setModuleName(const std::string& name) { moduleName_ = name; }
  const std::string& getModuleName() const { return moduleName_; }
  void setInstanceName(const std::string& name) { instanceName_ = name; }
  const std::string& getInstanceName() const { return instanceName_; }
  void setHostName(const std::string& name) { hostName_ = name; }
  const std::string& getHostName() const { return hostName_; }

  // The module's start data (a plug-in's own message, encoded).
  EncodedData& getEncodedData() { return encodedData_; }
  const EncodedData& getEncodedData() const { return encodedData_; }

 private:
  std::string moduleName_;
  std::string instanceName_;
  std::string hostName_;
  EncodedData encodedData_;
};

}  // namespace zel
