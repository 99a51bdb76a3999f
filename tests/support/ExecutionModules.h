#pragma once

#include <string>
#include <vector>

#include "sensorcommon.pb.h"
#include "zel/PluginConfigData.h"

namespace test_support {

// One line per execution module, its decoded assignment included:
// "<module> <instance> @<host> type <n> fed <id> gpu <id> ocl <0|1> [<index>:<name> ...]",
// with "-" for a GPU id or OpenCL flag the assignment does not carry, and
// "undecodable" when the module's data is not a pb::SensorAssignment.
inline std::string describeModule(const zel::ExecutionInfo& module) {
  std::string text = module.getModuleName() + " " + module.getInstanceName() + " @" +
                     module.getHostName() + " type " + std::to_string(module.executionType);
  pb::SensorAssignment assignment;
  if (module.getEncodedData().getKind() != zel::EncodedData::kKindProtobuf ||
      !assignment.ParseFromString(module.getEncodedData().getPayload())) {
    return text + " undecodable";
  }
  text += " fed " + std::to_string(assignment.federateid());
  text += " gpu " + (assignment.has_gpuid() ? std::to_string(assignment.gpuid()) : "-");
  text +=
      " ocl " +
      std::string(assignment.has_enableopencl() ? (assignment.enableopencl() ? "1" : "0") : "-");
  if (assignment.hostname() != module.getHostName()) text += " host " + assignment.hostname();
  text += " [";
  for (int i = 0; i < assignment.sensor_size(); ++i) {
    if (i) text += " ";
    text += std::to_string(assignment.sensor(i).index()) + ":" + assignment.sensor(i).name();
  }
  return text + "]";
}

inline std::vector<std::string> describeModules(const zel::PluginConfigData& data) {
  std::vector<std::string> lines;
  for (const auto& module : data.getModules()) lines.push_back(describeModule(*module));
  return lines;
}

}  // namespace test_support
