#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output, then the ratio of two benchmarks' median real times per
// iteration (over their repetitions) against a target. A benchmark is named by
// its function and, when it has them, its arguments ("BM_Import/2000").
// A ratio that a benchmark measures itself, as a counter of each repetition,
// is reported as the median of that counter over the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() = default;
  RatioReporter(std::string measured, std::string baseline, double target) {
    addRatio(std::move(measured), std::move(baseline), target);
  }

  // One more ratio, printed after those added before.
  void addRatio(std::string measured, std::string baseline, double target) {
    ratios_.push_back({std::move(measured), std::move(baseline), target, {}});
  }

  // A ratio in the counter `counter` of the benchmark's repetitions; without a
  // target it is reported for information.
  void addCounterRatio(std::string benchmark, std::string counter, double target = 0) {
    ratios_.push_back({std::move(benchmark), {}, target, std::move(counter)});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        times_[name].push_back(run.GetAdjustedRealTime());
        for (const auto& [counter, value] : run.counters) {
          times_[name + " " + counter].push_back(value.value);
        }
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_) {
      if (!ratio.counter.empty()) {
        const double value = median(ratio.measured + " " + ratio.counter);
        if (value > 0 && ratio.target > 0) {
          std::printf("%s %s: %.3f (target <= %.2f: %s)\n", ratio.measured.c_str(),
                      ratio.counter.c_str(), value, ratio.target, verdict(value, ratio.target));
        } else if (value > 0) {
          std::printf("%s %s: %.3f\n", ratio.measured.c_str(), ratio.counter.c_str(), value);
        }
        continue;
      }
      const double measured = median(ratio.measured);
      const double baseline = median(ratio.baseline);
      if (measured > 0 && baseline > 0) {
        std::printf("%s / %s: %.3f (target <= %.2f: %s)\n", ratio.measured.c_str(),
                    ratio.baseline.c_str(), measured / baseline, ratio.target,
                    verdict(measured / baseline, ratio.target));
      }
    }
  }

 private:
  static const char* verdict(double value, double target) {
    return value <= target ? "met" : "MISSED";
  }

  double median(const std::string& name) const {
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  }

  struct Ratio {
    std::string measured;  // or the benchmark of the counter
    std::string baseline;
    double target;
    std::string counter;  // empty: a ratio of two benchmarks' times
  };
  std::vector<Ratio> ratios_;
  std::map<std::string, std::vector<double>> times_;
};

// Seconds that work() takes.
template <class Work>
double secondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two sides of a ratio, timed in turn in each iteration of a benchmark that
// uses manual time: summed over the repetition, so that its ratio is that of
// the repetition.
class PairedTimes {
 public:
  // One iteration's times; the iteration takes as long as both.
  void add(benchmark::State& state, double measured, double baseline) {
    measured_ += measured;
    baseline_ += baseline;
    state.SetIterationTime(measured + baseline);
  }
  // Each side's mean per iteration in milliseconds, under its name, and their
  // ratio under "ratio".
  void report(benchmark::State& state, const std::string& measuredName,
              const std::string& baselineName) const {
    const double runs = static_cast<double>(state.iterations());
    state.counters[measuredName] = measured_ / runs * 1e3;
    state.counters[baselineName] = baseline_ / runs * 1e3;
    state.counters["ratio"] = measured_ / baseline_;
  }

 private:
  double measured_ = 0;
  double baseline_ = 0;
};

// Runs the benchmarks selected on the command line and reports through
// reporter. Repetitions run interleaved, so that load from other work on the
// machine falls on both sides of the ratio alike; a flag given on the command
// line wins.
inline int runBenchmarks(int argc, char** argv, RatioReporter* reporter) {
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}
