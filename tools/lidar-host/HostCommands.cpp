#include "HostCommands.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "ExperimentSetup.h"
#include "Output.h"
#include "PluginExports.h"
#include "ResultsFile.h"
#include "ResultsFileWriter.h"
#include "TestAutomationFile.h"
#include "ovix/ModuleManager.h"
#include "ovix/ProtobufBundle.h"
#include "ovix/ProtobufBundleFileSerializer.h"

namespace lidarhost {
namespace {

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
  std::unique_ptr<ResultsFile> results;
  if (!options.results.empty()) results = std::make_unique<ResultsFile>(options.results);
  TestAutomationFile inputs;
  if (!options.testAutomation.empty()) inputs = TestAutomationFile::read(options.testAutomation);
  const TestAutomationFile* testAutomation = options.testAutomation.empty() ? nullptr : &inputs;

  ExperimentSetup setup(exports, options.experiment, options.bundle);
  warn(setup, err);
  const std::size_t steps =
      HostRun::checkInputs(setup, results.get(), testAutomation, options.steps);
  Output output(out, options.json, options.verbose);
  output.sensors(setup.getSensors());
  output.modules(setup.getModules());

  HostRun run(exports, setup, testAutomation, options.testData);
  run.start();
  Progress progress(err, steps);
  std::uint64_t records = 0;
  ResultsFile::Step step;
  for (std::size_t index = 0; index < steps; ++index) {
    HostRun::readStep(results.get(), index, &step);
    run.step(step);
    records += output.detections(run, index);
    if (testAutomation) output.testAutomation(run, index, inputs);
    progress.after(index);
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

int convertCommand(const std::string& from, const std::string& to, std::FILE* out) {
  ResultsFile results(from);
  ResultsFileWriter writer(to);
  ResultsFile::Step step;
  while (results.next(&step)) writer.write(step);
  writer.commit();
  std::fprintf(out, "wrote %s: %zu steps in the %s form\n", to.c_str(), writer.getStepCount(),
               ResultsFile::formOf(to) == ResultsFile::Form::kBinary ? "binary" : "text");
  return kExitClean;
}

}  // namespace lidarhost
