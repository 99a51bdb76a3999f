#include "ResultsFile.h"

#include <stdexcept>
#include <utility>

#include "ProtoTextFile.h"
#include "lidarhost.pb.h"

namespace lidarhost {

ResultsFile ResultsFile::read(const std::string& path) {
  schema::ResultsFile message;
  const ProtoTextFile file(path, &message);
  const auto* stepField = message.GetDescriptor()->FindFieldByName("step");
  const auto* timeField = schema::ResultsStep::descriptor()->FindFieldByName("time");
  const auto* resultField = schema::ResultsStep::descriptor()->FindFieldByName("result");

  ResultsFile results;
  for (int s = 0; s < message.step_size(); ++s) {
    schema::ResultsStep& step = *message.mutable_step(s);  // its results are moved out
    const auto* stepTree = file.getTree()->GetTreeForNested(stepField, s);
    if (!step.has_time()) {
      throw std::runtime_error(file.where(file.getTree(), stepField, s) + ": the step has no time");
    }
    if (!results.steps_.empty() && step.time() <= results.steps_.back().time) {
      throw std::runtime_error(file.where(stepTree, timeField) + ": time " +
                               std::to_string(step.time()) + " is not above the step before (" +
                               std::to_string(results.steps_.back().time) + ")");
    }
    Step kept{step.time(), {}};
    std::set<std::int32_t> seen;
    for (int r = 0; r < step.result_size(); ++r) {
      pb::ScannerSensorResult& result = *step.mutable_result(r);
      const std::string where = file.where(stepTree, resultField, r);
      if (!result.has_uniqueid()) throw std::runtime_error(where + ": the result has no uniqueID");
      if (!seen.insert(result.uniqueid()).second) {
        throw std::runtime_error(where + ": a second result of sensor " +
                                 std::to_string(result.uniqueid()) + " in the step");
      }
      kept.results.push_back(makeResult(std::move(result), where));
    }
    results.addStep(std::move(kept));
  }
  return results;
}

ResultsFile::Result ResultsFile::makeResult(pb::ScannerSensorResult message, std::string where) {
  auto encoding = std::make_shared<const std::string>(message.SerializeAsString());
  const std::int32_t uniqueId = message.uniqueid();
  return {uniqueId, std::move(message), std::move(encoding), std::move(where)};
}

void ResultsFile::addStep(Step step) { steps_.push_back(std::move(step)); }

void ResultsFile::checkSensors(const std::set<std::int32_t>& uniqueIds) const {
  for (const Step& step : steps_) {
    for (const Result& result : step.results) {
      if (uniqueIds.count(result.uniqueId) == 0) {
        throw std::runtime_error(result.where + ": no lidar sensor has the unique id " +
                                 std::to_string(result.uniqueId));
      }
    }
  }
}

}  // namespace lidarhost
