#include "HostCommands.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "ExperimentSetup.h"
#include "Output.h"
#include "PluginExports.h"
#include "ResultsFile.h"
#include "ResultsFileWriter.h"
#include "StagedOutput.h"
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

// A recording replaces its folder as a whole; so that a mistyped --record cannot take other
// files with it, the folder it replaces holds test-data files and nothing else.
void requireReplaceableRecording(const std::string& folder) {
  if (!std::filesystem::is_directory(folder)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") {
      throw std::runtime_error("the record folder '" + folder + "' holds '" +
                               entry.path().filename().string() +
                               "', which is not test data: a recording replaces the whole folder");
    }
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

// Makes, starts and steps the run, whose inputs have been read and checked, and prints it.
int play(const PluginExports& exports, const RunOptions& options, const ExperimentSetup& setup,
         ResultsFile* results, const TestAutomationFile& inputs, std::size_t steps,
         const TestDataFolder& testData, std::FILE* out, std::FILE* err) {
  const bool automated = !options.testAutomation.empty();
  HostRun run(exports, setup, automated ? &inputs : nullptr, testData);
  run.start();

  Output output(out, options.json, options.verbose);
  output.sensors(setup.getSensors());
  output.modules(setup.getModules());
  Progress progress(err, steps);
  std::uint64_t records = 0;
  ResultsFile::Step step;
  for (std::size_t index = 0; index < steps; ++index) {
    HostRun::readStep(results, index, &step);
    run.step(step);
    records += output.detections(run, index);
    if (automated) output.testAutomation(run, index, inputs);
    output.check();
    progress.after(index);
  }
  run.finish();
  output.runSummary(steps, records);
  int status = kExitClean;
  if (testData.mode == TestDataFolder::Mode::kCompare) {
    const std::vector<UnitMismatch> mismatches = run.getMismatches();
    output.mismatches(mismatches);
    output.compareSummary(mismatches.size(), run.getComparedValueCount(), run.getUnitCount());
    if (!mismatches.empty()) status = kExitMismatches;
  }
  output.check(true);
  return status;
}

}  // namespace

int runCommand(const PluginExports& exports, const RunOptions& options, std::FILE* out,
               std::FILE* err) {
  // Everything is read and checked, and every unit made and started, before the first line of
  // output: a run that cannot go ahead prints nothing but its error. The results file is read
  // a step at a time, for the check and then as the run reaches each step.
  std::unique_ptr<ResultsFile> results;
  if (!options.results.empty()) results = std::make_unique<ResultsFile>(options.results);
  TestAutomationFile inputs;
  if (!options.testAutomation.empty()) inputs = TestAutomationFile::read(options.testAutomation);

  ExperimentSetup setup(exports, options.experiment, options.bundle);
  warn(setup, err);
  const std::size_t steps = HostRun::checkInputs(
      setup, results.get(), options.testAutomation.empty() ? nullptr : &inputs, options.steps);
  if (options.testData.mode != TestDataFolder::Mode::kRecord) {
    return play(exports, options, setup, results.get(), inputs, steps, options.testData, out, err);
  }
  // A recording is written into a folder beside its destination, which it replaces only once
  // the run has completed and its output is written.
  requireReplaceableRecording(options.testData.path);
  StagedOutput recording(options.testData.path, StagedOutput::Kind::kFolder);
  try {
    const int status = play(exports, options, setup, results.get(), inputs, steps,
                            {TestDataFolder::Mode::kRecord, recording.getPath()}, out, err);
    recording.commit();
    return status;
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(recording.nameDestination(error.what()));
  }
}

int sensorsCommand(const PluginExports& exports, const std::string& experiment,
                   const std::string& bundle, bool json, std::FILE* out, std::FILE* err) {
  ExperimentSetup setup(exports, experiment, bundle);
  warn(setup, err);
  Output output(out, json, false);
  output.sensors(setup.getSensors());
  output.modules(setup.getModules());
  output.check(true);
  return kExitClean;
}

int bundleCommand(const PluginExports& exports, const std::string& experiment,
                  const std::string& bundle, std::FILE* out) {
  ExperimentSetup::checkBundleName(bundle);
  const ExperimentSetup setup(exports, experiment);
  ovix::ProtobufBundle written(ovix::ModuleManager::GetInstance());
  written.setMessage("ovix/lidarmodel", setup.getLidarModel());
  written.setMessage(ovix::ProtobufBundle::getWorldModelDataObjectName(), setup.getWorldModel());
  StagedOutput file(bundle, StagedOutput::Kind::kFile, ".pb");
  const zel::Error saved = written.save(ovix::ProtobufBundleFileSerializer(file.getPath()));
  if (!saved.isSuccess()) throw std::runtime_error(file.nameDestination(saved.getMessage()));
  std::fprintf(out, "wrote %s: %zu lidar sensors, %d world objects\n", bundle.c_str(),
               setup.getSensors().size(), setup.getWorldModel().worldobject_size());
  for (const LidarSensorInfo& sensor : setup.getSensors()) {
    if (sensor.recordsProblem.empty()) continue;
    std::fprintf(out, "  %s (%d): records unknown: %s\n", sensor.name.c_str(), sensor.uniqueId,
                 sensor.recordsProblem.c_str());
  }
  // Put in place last, so that a command that fails leaves the destination as it was.
  Output::check(out, "the standard output", true);
  file.commit();
  return kExitClean;
}

int convertCommand(const std::string& from, const std::string& to, std::FILE* out) {
  ResultsFile results(from);
  ResultsFileWriter writer(to);
  ResultsFile::Step step;
  while (results.next(&step)) writer.write(step);
  std::fprintf(out, "wrote %s: %zu steps in the %s form\n", to.c_str(), writer.getStepCount(),
               ResultsFile::formOf(to) == ResultsFile::Form::kBinary ? "binary" : "text");
  // Put in place last, so that a command that fails leaves the destination as it was.
  Output::check(out, "the standard output", true);
  writer.commit();
  return kExitClean;
}

}  // namespace lidarhost
