// One lidar step (update of the output IO: read, parse, write 20,000 records) next to the bare
// parse of the same result bytes into a reused message, in the same run; prints their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lidar/LidarSensorOutput.h"
#include "support/ScannerResults.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

constexpr int kSensorId = 1;
constexpr int kBeams = 10000;
constexpr int kObjectsPerBeam = 2;
constexpr int kRecords = kBeams * kObjectsPerBeam;

const pb::ScannerSensorResult& benchResult() {
  static const pb::ScannerSensorResult result =
      testsupport::makeResult(kSensorId, std::vector<int>(kBeams, kObjectsPerBeam));
  return result;
}

void BM_Update(benchmark::State& state) {
  testsupport::ResultHost host({kSensorId});
  LidarSensorOutput output("Lidar_1");
  output.setDataProvider(&host.provider());
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kSensorId);
  parameters.addValue(kRecords);
  output.initializeRuntime(parameters, "");
  std::vector<VELORIN_SCANNERSENSOR_MESSAGE> port(kRecords);
  const std::vector<void*> ports{port.data()};
  host.publish(kSensorId, benchResult());

  for (auto _ : state) {
    output.update(ports);
    benchmark::DoNotOptimize(port.data());
    benchmark::ClobberMemory();
  }
  if (port.back().Valid != 1) state.SkipWithError("port not filled");
}
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

void BM_BareParse(benchmark::State& state) {
  const std::string bytes = benchResult().SerializeAsString();
  pb::ScannerSensorResult result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(result.ParseFromString(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond);

// Console output plus the ratio of the two benchmarks' mean real times.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double update = mean("BM_Update");
    const double parse = mean("BM_BareParse");
    if (update > 0 && parse > 0) {
      std::printf("update / bare parse: %.3f (target <= 1.2)\n", update / parse);
    }
  }

 private:
  double mean(const std::string& name) const {
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    double sum = 0;
    for (double time : found->second) sum += time;
    return sum / static_cast<double>(found->second.size());
  }
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
