#include "HostCommands.h"

#include <chrono>
#include <stdexcept>

#include "ExperimentSetup.h"
#include "Output.h"
#include "PluginExports.h"
#include "ResultsFile.h"
#include "TestAutomationFile.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "ovix/ProtobufBundleFileSerializer.h"

namespace lidarhost {
namespace {

constexpr std::int64_t kStepMilliseconds = 100;  // of a run without a results file

void warn(const ExperimentSetup& setup, std::FILE* err) {
  for (const std::string& problem : setup.getProblems()) {
    std::fprintf(err, "lidar-host: warning: %s\n", problem.c_str());
  }
}

// Prints "step i of n" on `err` at most once a second, from the second second of a run on.
class Progress {
 public:
  Progress(std::FILE* err, std::size_t steps)
      : err_(err), steps_(steps), last_(std::chrono::steady_clock::now()) {}
  void after(std::size_t step) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    std::fprintf(err_, "lidar-host: step %zu of %zu\n", step + 1, steps_);
  }

 private:
  std::FILE* err_;
  std::size_t steps_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

int runCommand(const PluginExports& exports, const RunOptions& options, std::FILE* out,
               std::FILE* err) {
  ResultsFile results;
  if (!options.results.empty()) {
    results = ResultsFile::read(options.results);
    if (results.getSteps().empty()) {
      throw std::runtime_error(options.results + ": the results file holds no step");
    }
  } else {
    for (std::size_t i = 0; i < std::max<std::size_t>(options.steps, 1); ++i) {
      results.addStep({static_cast<std::int64_t>(i) * kStepMilliseconds, {}});
    }
  }
  const std::size_t steps = options.steps == 0 ? results.getSteps().size() : options.steps;
  if (steps > results.getSteps().size()) {
    throw std::runtime_error("--steps " + std::to_string(steps) + ": the results file holds " +
                             std::to_string(results.getSteps().size()) + " steps");
  }
  TestAutomationFile inputs;
  if (!options.testAutomation.empty()) inputs = TestAutomationFile::read(options.testAutomation);

  ExperimentSetup setup(exports, options.experiment, options.bundle);
  warn(setup, err);
  Output output(out, options.json, options.verbose);
  output.sensors(setup.getSensors());
  output.modules(setup.getModules());

  HostRun run(exports, setup, results, options.testAutomation.empty() ? nullptr : &inputs,
              options.testData);
  run.start();
  Progress progress(err, steps);
  std::uint64_t records = 0;
  for (std::size_t step = 0; step < steps; ++step) {
    run.step(step);
    records += output.detections(run, step);
    if (!options.testAutomation.empty()) output.testAutomation(run, step, inputs);
    progress.after(step);
  }
  run.finish();
  output.runSummary(steps, records);
  if (options.testData.mode != TestDataFolder::Mode::kCompare) return kExitClean;
  const std::vector<UnitMismatch> mismatches = run.getMismatches();
  output.mismatches(mismatches);
  output.compareSummary(mismatches.size(), run.getComparedValueCount(), run.getUnitCount());
  return mismatches.empty() ? kExitClean : kExitMismatches;
}

int sensorsCommand(const PluginExports& exports, const std::string& experiment,
                   const std::string& bundle, bool json, std::FILE* out, std::FILE* err) {
  ExperimentSetup setup(exports, experiment, bundle);
  warn(setup, err);
  Output output(out, json, false);
  output.sensors(setup.getSensors());
  output.modules(setup.getModules());
  return kExitClean;
}

int bundleCommand(const PluginExports& exports, const std::string& experiment,
                  const std::string& bundle, std::FILE* out) {
  ExperimentSetup::checkBundleName(bundle);
  const ExperimentSetup setup(exports, experiment);
  ovix::ProtobufBundle written(ovix::ModuleManager::GetInstance());
  written.setMessage("ovix/lidarmodel", setup.getLidarModel());
  written.setMessage(ovix::ProtobufBundle::getWorldModelDataObjectName(), setup.getWorldModel());
  const zel::Error saved = written.save(ovix::ProtobufBundleFileSerializer(bundle));
  if (!saved.isSuccess()) throw std::runtime_error(saved.getMessage());
  std::fprintf(out, "wrote %s: %zu lidar sensors, %d world objects\n", bundle.c_str(),
               setup.getSensors().size(), setup.getWorldModel().worldobject_size());
  return kExitClean;
}

}  // namespace lidarhost
