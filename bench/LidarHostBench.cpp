// The stand-in host, two ways.
//
// BM_HostStepLoop/printed: its step loop over a generated run of 100 lidars with 10,000
// detection records each (publish every sensor's result into the data provider, step every unit
// through the plug-in, print the step's detection tables), next to the bare parse of the same
// result bytes, in the same run; reports their ratio. Each iteration is a whole run of 50 steps;
// every step hands the sensors the same 100 results. The plug-in is loaded with dlopen, as
// lidar-host loads it; the tables go to /dev/null. BM_HostStepLoop/unprinted is the same loop
// without the tables, for their share.
//
// A step publishes its parsed results into the data provider, which leaves in the step what
// they replaced; so before each step, with the timer paused, the step's results are restored
// from master copies. The one parse a step needs is each unit's IO parsing its result's bytes
// into the IO's own message; the baseline parses the same bytes into one message per sensor
// (100 messages, as the units each keep their own), the same bare parse without the cache
// advantage that one warm message would have.
//
// BM_PeakMemory: the peak resident memory of lidar-host processes running a generated
// experiment of 3 lidars with 10,000 detection records per step each, from a results file of 10
// steps, one of 60 steps of the same size, and the 60-step file with --steps 1, in turn in each
// repetition; reports the ratios to the 10-step run (the median over the repetitions). The host
// reads a step when it runs it, so its memory holds a bounded number of steps whatever the
// file's length. Once for the binary form, once for the text form (with 1,000 records per
// sensor and step, as its parse is much slower).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExperimentSetup.h"
#include "HostRun.h"
#include "Output.h"
#include "PluginExports.h"
#include "RatioReporter.h"
#include "ResultsFile.h"
#include "ResultsFileWriter.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"

namespace {

constexpr int kLidars = 100;
constexpr int kSteps = 50;
constexpr int kBeams = 5000;
constexpr int kObjectsPerBeam = 2;  // 10,000 records per lidar and step
constexpr int kFirstId = 1000;

// An experiment of `lidars` line scanners of one beam cell and `records` records each.
std::string writeExperiment(const test_support::TempDir& directory, int lidars, int records) {
  const std::string experiment = directory.file("Generated.kor");
  std::ofstream kor(experiment);
  kor << "<Experiment><Actors><Actor UniqueId=\"1\" Name=\"Carrier\"><Sensors>\n";
  for (int i = 0; i < lidars; ++i) {
    kor << "<Sensor type=\"LidarSensor\" UniqueId=\"" << kFirstId + i << "\" id=\"Lidar" << i
        << "\" BeamCountHor=\"1\" BeamCountVert=\"1\" ScanPattern=\"LineMode\" "
           "ScanManner=\"BeamWise\" SensorSweepDirectionOrientation=\"Horizontal\" "
           "MaxDetectableObjects=\""
        << records << "\"/>\n";
  }
  kor << "</Sensors></Actor></Actors></Experiment>\n";
  return experiment;
}

// A run of kLidars lidars of 10,000 records and kSteps steps that all hand the sensors the same
// results: the masters' encodings, shared, and their parsed results, restored before each step.
class GeneratedRun {
 public:
  GeneratedRun() : exports_(LIDAR_PLUGIN_PATH) {
    const std::string experiment = writeExperiment(directory_, kLidars, kBeams * kObjectsPerBeam);
    for (int i = 0; i < kLidars; ++i) {
      masters_.push_back(lidarhost::ResultsFile::makeResult(
          test_support::makeResult(kFirstId + i, std::vector<int>(kBeams, kObjectsPerBeam))));
    }
    for (int step = 0; step < kSteps; ++step) {
      lidarhost::ResultsFile::Step added{step * 100, {}};
      for (const lidarhost::ResultsFile::Result& master : masters_) {
        added.results.push_back({master.uniqueId, {}, master.encoding, ""});
      }
      steps_.push_back(std::move(added));
    }

    setup_ = std::make_unique<lidarhost::ExperimentSetup>(exports_, experiment);
    run_ = std::make_unique<lidarhost::HostRun>(exports_, *setup_, nullptr,
                                                lidarhost::TestDataFolder{});
    run_->start();
  }
  ~GeneratedRun() { run_->finish(); }

  lidarhost::HostRun& run() { return *run_; }
  lidarhost::ResultsFile::Step& step(std::size_t index) { return steps_[index]; }
  const std::vector<lidarhost::ResultsFile::Result>& masters() const { return masters_; }

  // Gives step `index` its results again, in the messages the step before left behind (holding
  // what that step's publish replaced), so that their memory is reused instead of piling up.
  void restore(std::size_t index) {
    lidarhost::ResultsFile::Step& current = steps_[index];
    lidarhost::ResultsFile::Step& before = steps_[(index + kSteps - 1) % kSteps];
    for (std::size_t i = 0; i < masters_.size(); ++i) {
      current.results[i].message.Swap(&before.results[i].message);
      current.results[i].message.CopyFrom(masters_[i].message);
    }
  }

 private:
  test_support::TempDir directory_;
  lidarhost::PluginExports exports_;
  std::vector<lidarhost::ResultsFile::Result> masters_;
  std::vector<lidarhost::ResultsFile::Step> steps_;
  std::unique_ptr<lidarhost::ExperimentSetup> setup_;
  std::unique_ptr<lidarhost::HostRun> run_;
};

GeneratedRun& generatedRun() {
  static GeneratedRun run;
  return run;
}

// The step loop, with its tables printed or (`printed` false) without, to show their share.
void BM_HostStepLoop(benchmark::State& state, bool printed) {
  GeneratedRun& generated = generatedRun();
  lidarhost::HostRun& run = generated.run();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::fopen("/dev/null", "w"), std::fclose);
  lidarhost::Output output(sink.get(), false, false);
  std::size_t records = 0;
  for (auto _ : state) {
    for (std::size_t step = 0; step < kSteps; ++step) {
      state.PauseTiming();
      generated.restore(step);
      state.ResumeTiming();
      run.step(generated.step(step));
      if (printed) records += output.detections(run, step);
    }
    benchmark::ClobberMemory();
  }
  const std::size_t last = run.getLidarCount() - 1;
  const auto expected =
      static_cast<std::size_t>(state.iterations()) * kSteps * kLidars * kBeams * kObjectsPerBeam;
  if (run.getRecords(last)[run.getRecordCount(last) - 1].Valid != 1 ||
      records != (printed ? expected : 0)) {
    state.SkipWithError("port not filled");
  }
}
BENCHMARK_CAPTURE(BM_HostStepLoop, printed, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_HostStepLoop, unprinted, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void BM_BareParse(benchmark::State& state) {
  const std::vector<lidarhost::ResultsFile::Result>& masters = generatedRun().masters();
  std::vector<pb::ScannerSensorResult> parsed(masters.size());
  for (auto _ : state) {
    for (int step = 0; step < kSteps; ++step) {
      for (std::size_t i = 0; i < masters.size(); ++i) {
        benchmark::DoNotOptimize(parsed[i].ParseFromString(*masters[i].encoding));
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// An experiment of 3 lidars and results files of 10 and 60 steps in one form, each step the
// same 3 results of `records` detections.
class GeneratedFiles {
 public:
  GeneratedFiles(const char* suffix, int records) {
    constexpr int kSensors = 3;
    experiment_ = writeExperiment(directory_, kSensors, records);
    lidarhost::ResultsFile::Step step{0, {}};
    for (int i = 0; i < kSensors; ++i) {
      step.results.push_back(lidarhost::ResultsFile::makeResult(test_support::makeResult(
          kFirstId + i, std::vector<int>(static_cast<std::size_t>(records / 2), 2))));
    }
    for (const int steps : {10, 60}) {
      const std::string path = directory_.file("steps" + std::to_string(steps) + suffix);
      lidarhost::ResultsFileWriter writer(path);
      for (int i = 0; i < steps; ++i) {
        step.time = i * 100;
        writer.write(step);
      }
      writer.commit();
      results_.push_back(path);
    }
  }

  const std::string& experiment() const { return experiment_; }
  const std::string& results(int steps) const { return results_[steps == 10 ? 0 : 1]; }

 private:
  test_support::TempDir directory_;
  std::string experiment_;
  std::vector<std::string> results_;
};

constexpr const char* kPeakOf = "--peak-memory-of";

// The second half of peakMiB, in a process of its own: runs `command` (null-terminated) with
// its output to /dev/null, and prints its peak resident memory in KiB.
int printPeakOf(char** command) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr)) {
      ::execv(command[0], command);
    }
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return 1;
  }
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

// Runs lidar-host with `arguments`; returns its peak resident memory in MiB, or a negative
// number when it failed. A process started from this one would count this process's peak as
// its own (a new program inherits the peak of the one it replaces), so this program is started
// again, small, to start lidar-host and report.
double peakMiB(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"/proc/self/exe", kPeakOf, LIDAR_HOST_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[64];
  for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || text.empty()) {
    return -1;
  }
  return std::stod(text) / 1024;
}

void BM_PeakMemory(benchmark::State& state, const char* suffix, int records) {
  static std::map<std::string, std::unique_ptr<GeneratedFiles>> made;  // once per form
  std::unique_ptr<GeneratedFiles>& files = made[suffix];
  if (!files) files = std::make_unique<GeneratedFiles>(suffix, records);

  double ten = 0, sixty = 0, first = 0;
  for (auto _ : state) {
    ten = peakMiB({"run", files->experiment(), "--results", files->results(10)});
    sixty = peakMiB({"run", files->experiment(), "--results", files->results(60)});
    first = peakMiB({"run", files->experiment(), "--results", files->results(60), "--steps", "1"});
  }
  if (ten <= 0 || sixty <= 0 || first <= 0) {
    state.SkipWithError("lidar-host failed");
    return;
  }
  state.counters["MiB 10 steps"] = ten;
  state.counters["MiB 60 steps"] = sixty;
  state.counters["MiB --steps 1"] = first;
  state.counters["60 steps / 10"] = sixty / ten;
  state.counters["--steps 1 / 10"] = first / ten;
}
BENCHMARK_CAPTURE(BM_PeakMemory, binary, ".binpb", kBeams* kObjectsPerBeam)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_PeakMemory, text, ".txtpb", 1000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == kPeakOf) return printPeakOf(argv + 2);
  RatioReporter reporter("BM_HostStepLoop/printed", "BM_BareParse", 1.3);
  reporter.addRatio("BM_HostStepLoop/unprinted", "BM_BareParse", 1.3);
  for (const char* form : {"BM_PeakMemory/binary", "BM_PeakMemory/text"}) {
    reporter.addCounterRatio(form, "60 steps / 10", 1.5);
    reporter.addCounterRatio(form, "--steps 1 / 10", 1.5);
  }
  return runBenchmarks(argc, argv, &reporter);
}
