#include "host/InstanceUnit.h"

#include <stdexcept>
#include <utility>

#include "host/UnitCallbacks.h"

namespace host {

namespace {

// The host runtime's signature of a unit function: its fixed first argument, then the
// configuration's parameter or port list (parameterSpec, portSpec).
std::string signature(const char* function, const char* arguments) {
  std::string text = std::string("void ") + function + "(void ** work1";
  if (arguments != nullptr && *arguments != '\0') text.append(", ").append(arguments);
  return text.append(")");
}

void* createInstance(const ModuleConfiguration& configuration, const std::string& name,
                     LogHandler* log, ErrorHandler* error) {
  if (configuration.create == nullptr) {
    throw std::invalid_argument("Configuration of unit " + name + " has no create function");
  }
  const std::string start = signature("velorin_startFcn", configuration.parameterSpec);
  const std::string output = signature("velorin_outputFcn", configuration.portSpec);
  void* instance = configuration.create(name.c_str(), log, error, start.c_str(), output.c_str());
  if (instance == nullptr) {
    throw std::runtime_error("Cannot create the runtime instance of unit: " + name);
  }
  return instance;
}

}  // namespace

InstanceUnit::InstanceUnit(const ModuleConfiguration& configuration, const std::string& name,
                           ovixio::OvixIOParameters parameters, std::vector<void*> ports,
                           LogHandler* log, ErrorHandler* error)
    : instance_(createInstance(configuration, name, log, error)),
      parameters_(std::move(parameters)),
      ports_(std::move(ports)) {}

InstanceUnit::~InstanceUnit() { disposeRuntimeInstance(instance_); }

void* InstanceUnit::getRuntimeInstance() const { return instance_; }

std::vector<void*>& InstanceUnit::getPortMemoryList() { return ports_; }

void InstanceUnit::start() { velorin_startFcn_parameters(&instance_, &parameters_); }

void InstanceUnit::output() { velorin_outputFcn_ports(&instance_, &ports_); }

void InstanceUnit::terminate() { velorin_terminateFcn(&instance_); }

}  // namespace host
