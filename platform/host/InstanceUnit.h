#pragma once

#include <string>
#include <vector>

#include "objectmodel/Api.h"
#include "ovix/OvixIOParameters.h"
#include "velorin/ModuleConfiguration.h"

namespace host {

// A unit the host runs itself from a configuration's create function, for configurations whose
// unit object the plug-in does not build (the test-automation unit "Lidar_TA"): it holds the
// runtime instance, the unit's parameters and the port memory list, whose blocks the host
// provides and fills (for "Lidar_TA" one VELORIN_SCANNERSENSOR_TA record), and drives the
// instance through the same unit callbacks as a plug-in unit.
class OVIX_API InstanceUnit {
 public:
  // Creates the runtime instance named `name` with the configuration's signatures
  // ("void velorin_startFcn(void ** work1, " + parameterSpec + ")", and so on); it owns the
  // handlers. Throws std::runtime_error when the create function gives no instance (its text
  // went to `error`, when given).
  InstanceUnit(const ModuleConfiguration& configuration, const std::string& name,
               ovixio::OvixIOParameters parameters, std::vector<void*> ports,
               LogHandler* log = nullptr, ErrorHandler* error = nullptr);
  // Disposes of the instance; the port blocks stay the host's.
  ~InstanceUnit();
  InstanceUnit(const InstanceUnit&) = delete;
  InstanceUnit& operator=(const InstanceUnit&) = delete;

  // The runtime instance, to add to a run (RunContext::addInstance).
  void* getRuntimeInstance() const;
  std::vector<void*>& getPortMemoryList();

  // velorin_startFcn_parameters, velorin_outputFcn_ports and velorin_terminateFcn on the
  // instance; their failures come through.
  void start();
  void output();
  void terminate();

 private:
  void* instance_;
  ovixio::OvixIOParameters parameters_;
  std::vector<void*> ports_;
};

}  // namespace host
