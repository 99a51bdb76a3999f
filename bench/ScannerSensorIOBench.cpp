// One lidar step (update of the output IO: read, parse, write 20,000 records) next to the bare
// parse of the same result bytes into a reused message, in the same run; prints their ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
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
      test_support::makeResult(kSensorId, std::vector<int>(kBeams, kObjectsPerBeam));
  return result;
}

void BM_Update(benchmark::State& state) {
  test_support::ResultHost host({kSensorId});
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
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BareParse(benchmark::State& state) {
  const std::string bytes = benchResult().SerializeAsString();
  pb::ScannerSensorResult result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(result.ParseFromString(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_Update", "BM_BareParse", 1.2);
  return runBenchmarks(argc, argv, &reporter);
}
