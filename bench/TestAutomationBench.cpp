// One test-automation step applying every field of the record to the last of 1,000 lidars in
// "ovix/lidarmodel", next to the same step on a model holding that lidar alone, in the same run;
// prints their ratio. The step reads the sensor through its keyed data interface, applies the
// record and writes the sensor back, so the ratio shows what the key lookup costs with the model.
#include <benchmark/benchmark.h>
#include <google/protobuf/text_format.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "lidar.pb.h"
#include "lidar/LidarNames.h"
#include "lidar/LidarTestAutomation.h"
#include "ovix/DataProvider.h"
#include "support/TestAutomationRecord.h"
#include "velorin/ScannerSensorTA.h"

namespace {

// A lidar with every field a new lidar gets.
const pb::LidarSensor& templateLidar() {
  static const pb::LidarSensor lidar = [] {
    std::ifstream in(VELORIN_TEST_DATA_DIR "/NewLidarDefaults.textproto");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    pb::LidarSensor parsed;
    if (!google::protobuf::TextFormat::ParseFromString(text, &parsed)) {
      throw std::runtime_error("NewLidarDefaults.textproto does not parse");
    }
    return parsed;
  }();
  return lidar;
}

void runSteps(benchmark::State& state, int lidars) {
  auto model = std::make_unique<pb::LidarModel>();
  for (int id = 1; id <= lidars; ++id) {
    pb::LidarSensor* lidar = model->add_sensor();
    *lidar = templateLidar();
    lidar->mutable_scannersensor()->mutable_sensorbase()->set_uniqueid(id);
    lidar->mutable_scannersensor()->mutable_sensorbase()->set_name("Lidar_" + std::to_string(id));
  }
  ovixio::DataProvider provider;
  provider.addDataObject(lidar::getLidarModelName(), std::move(model));

  sensors::LidarTestAutomation io("Lidar_TA");
  io.setDataProvider(&provider);
  ovixio::OvixIOParameters parameters;
  parameters.addValue(lidars);  // the last lidar: a walk of the list passes every other one
  io.initializeRuntime(parameters, "");
  VELORIN_SCANNERSENSOR_TA record = test_support::makeFullTARecord();
  const std::vector<void*> ports{&record};

  for (auto _ : state) {
    io.update(ports);
    benchmark::ClobberMemory();
  }
  const auto& stored =
      dynamic_cast<const pb::LidarModel&>(provider.getDataObject(lidar::getLidarModelName()));
  if (stored.sensor(lidars - 1).scannersensor().defaultbeaminfo().range() != record.Range) {
    state.SkipWithError("the step did not reach the lidar");
  }
}

void BM_StepIn1000Lidars(benchmark::State& state) { runSteps(state, 1000); }
BENCHMARK(BM_StepIn1000Lidars)->Unit(benchmark::kMicrosecond)->Repetitions(9);

void BM_StepIn1Lidar(benchmark::State& state) { runSteps(state, 1); }
BENCHMARK(BM_StepIn1Lidar)->Unit(benchmark::kMicrosecond)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_StepIn1000Lidars", "BM_StepIn1Lidar", 1.5);
  return runBenchmarks(argc, argv, &reporter);
}
