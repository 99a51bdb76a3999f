// Counts heap allocations with a replaced global operator new: a step of the lidar unit must not
// allocate more for 10,000 records than for 10.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "lidar/LidarSensorOutput.h"
#include "scannersensor/ScannerSensorReplay.h"
#include "support/ScannerResults.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Heap allocations of one steady-state step of a unit with `records` records, all filled.
long allocationsPerStep(int records) {
  constexpr int kSensorId = 4;
  test_support::ResultHost host({kSensorId});
  auto output = std::make_unique<LidarSensorOutput>("Lidar_4");
  output->setDataProvider(&host.provider());
  replay::ScannerSensorReplay unit(std::move(output));
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kSensorId);
  parameters.addValue(records);
  unit.initializeRuntime(parameters, "");
  std::vector<VELORIN_SCANNERSENSOR_MESSAGE> port(static_cast<std::size_t>(records));
  const std::vector<void*> ports{port.data()};
  host.publish(kSensorId,
               test_support::makeResult(
                   kSensorId, std::vector<int>(static_cast<std::size_t>(records / 2), 2)));

  for (int warmUp = 0; warmUp < 2; ++warmUp) unit.update(ports);
  constexpr int kSteps = 3;
  allocations = 0;
  counting = true;
  for (int step = 0; step < kSteps; ++step) unit.update(ports);
  counting = false;
  EXPECT_EQ(port.back().Valid, 1);
  const long perStep = allocations / kSteps;

  // The counter itself works: the host's write of a result does allocate.
  allocations = 0;
  counting = true;
  host.publish(kSensorId, test_support::makeResult(kSensorId, {1}));
  counting = false;
  EXPECT_GT(allocations, 0);
  return perStep;
}

TEST(LidarSensorOutputAllocation, AStepDoesNotAllocatePerRecord) {
  const long few = allocationsPerStep(10);
  const long many = allocationsPerStep(10000);
  EXPECT_EQ(few, many);
  EXPECT_EQ(many, 0) << "a steady-state step allocates " << many << " times";
}

}  // namespace
