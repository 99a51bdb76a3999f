// One lidar step (update of the output IO: read, parse, write every record of the port) next to
// the bare parse of the same result bytes into a reused message, at 20,000 records (the port
// fits in the caches) and at 262,144 records (a 35 MB port that does not). Each iteration runs
// the step and the parse in turn, so that load from other work on the machine falls on both
// alike; the ratio is taken per repetition, and the median of those is reported and checked.
// Each side is timed on its second run in a row, as in a loop of steps: its first run brings
// its own memory back after the other side's run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "lidar/LidarSensorOutput.h"
#include "support/ScannerResults.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

constexpr int kSensorId = 1;
constexpr int kObjectsPerBeam = 2;
constexpr double kTarget = 1.2;

const pb::ScannerSensorResult& benchResult(int records) {
  static std::map<int, std::unique_ptr<pb::ScannerSensorResult>> results;
  auto& result = results[records];
  if (!result) {
    result = std::make_unique<pb::ScannerSensorResult>(test_support::makeResult(
        kSensorId, std::vector<int>(records / kObjectsPerBeam, kObjectsPerBeam)));
  }
  return *result;
}

void BM_UpdateAgainstParse(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const pb::ScannerSensorResult& published = benchResult(records);

  test_support::ResultHost host({kSensorId});
  LidarSensorOutput output("Lidar_1");
  output.setDataProvider(&host.provider());
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kSensorId);
  parameters.addValue(records);
  output.initializeRuntime(parameters, "");
  std::vector<VELORIN_SCANNERSENSOR_MESSAGE> port(static_cast<std::size_t>(records));
  const std::vector<void*> ports{port.data()};
  host.publish(kSensorId, published);

  const std::string bytes = published.SerializeAsString();
  pb::ScannerSensorResult parsed;

  const auto step = [&] {
    output.update(ports);
    benchmark::DoNotOptimize(port.data());
    benchmark::ClobberMemory();
  };
  const auto parse = [&] {
    benchmark::DoNotOptimize(parsed.ParseFromString(bytes));
    benchmark::ClobberMemory();
  };
  PairedTimes times;
  for (auto _ : state) {
    step();
    const double update = secondsOf(step);
    parse();
    times.add(state, update, secondsOf(parse));
  }
  times.report(state, "update_ms", "parse_ms");
  if (port.back().Valid != 1 || parsed.beamresult_size() != records / kObjectsPerBeam) {
    state.SkipWithError("port not filled");
  }
}

BENCHMARK(BM_UpdateAgainstParse)
    ->Arg(20000)
    ->Arg(262144)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.3)
    ->Repetitions(11);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  reporter.addCounterRatio("BM_UpdateAgainstParse/20000", "ratio", kTarget);
  reporter.addCounterRatio("BM_UpdateAgainstParse/262144", "ratio", kTarget);
  return runBenchmarks(argc, argv, &reporter);
}
