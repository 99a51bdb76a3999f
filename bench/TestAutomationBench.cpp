// A step of 100 lidar units and 100 test-automation units, one per lidar, next to steps of 10
// and 10, per unit, in the same run; prints their ratio. Each test-automation unit reads its
// sensor from "ovix/lidarmodel" through its keyed data interface, applies a record that sets
// every field and writes the sensor back, so each step changes the model under every other
// unit's key; the lidar units read their results as the host publishes them. The plug-in is
// loaded with dlopen, as a host loads it.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include "SteppedRun.h"

namespace {

void BM_TestAutomationStepPerUnit(benchmark::State& state) {
  static bench_support::SteppedRun small(10, true);
  static bench_support::SteppedRun large(100, true);
  bench_support::measurePerUnit(state, small, large, "10+10", "100+100");
}
BENCHMARK(BM_TestAutomationStepPerUnit)->Apply(bench_support::perUnitRuns);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  reporter.addCounterRatio("BM_TestAutomationStepPerUnit", "ratio", 1.5);
  return runBenchmarks(argc, argv, &reporter);
}
