// Two threads, each editing an experiment of its own through the plug-in's
// exports as a host does. They share no object, so nothing either does may
// disturb the other; the ThreadSanitizer build (make test-tsan) also reports
// any data race between them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/ObjectFunctions.h"
#include "ovix/ErrorCodes.h"
#include "ovix/ErrorStorage.h"
#include "support/LidarPluginExports.h"
#include "support/TestExperiment.h"

namespace {

using test_support::Plugin;

constexpr int kThreads = 2;
constexpr int kRounds = 40;

// Lets the threads start their edits together.
class StartLine {
 public:
  explicit StartLine(int count) : waiting_(count) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ == 0) released_.notify_all();
    released_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  int waiting_;
};

// What one thread did to its own experiment; checked after both have ended.
struct Edits {
  std::vector<std::string> failures;
  std::vector<std::string> names;  // of every lidar in the model, in model order
  std::set<int32_t> ids;
};

// Creates a lidar on a car and copies it to a truck, kRounds times: each copy
// takes a new name, which leaves a warning in the store.
void editOwnExperiment(const Plugin& plugin, StartLine& start, Edits& edits) {
  auto owned = test_support::makeExperiment();
  ovix::pb_objects::Experiment* experiment = owned.get();
  const int32_t carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
  const int32_t truckId = test_support::addWorldObject(*owned, "truck", true).getUniqueId();
  velorin_object_t* handle = host::createExperimentHandle(std::move(owned));
  velorin_object_t* car = nullptr;
  velorin_object_t* truck = nullptr;
  velorin_experiment_get_worldobject(handle, carId, &car);
  velorin_experiment_get_worldobject(handle, truckId, &truck);

  start.arriveAndWait();
  for (int round = 0; round < kRounds; ++round) {
    velorin_object_t* lidar = nullptr;
    velorin_object_t* copy = nullptr;
    if (plugin.velorin_worldobject_create_lidar(car, &lidar) != ovix::kSuccess) {
      edits.failures.push_back("create: " + ovix::lastErrorMessage());
      continue;
    }
    if (plugin.velorin_lidar_copy_to_worldobject(lidar, truck, &copy) != ovix::kSuccess) {
      edits.failures.push_back("copy: " + ovix::lastErrorMessage());
    }
    if (copy) velorin_object_release(copy);
    velorin_object_release(lidar);
  }

  for (const pb::LidarSensor& lidar : test_support::lidarModel(*experiment).sensor()) {
    edits.names.push_back(lidar.scannersensor().sensorbase().name());
    edits.ids.insert(lidar.scannersensor().sensorbase().uniqueid());
  }
  velorin_object_release(truck);
  velorin_object_release(car);
  velorin_object_release(handle);
}

TEST(EditingThreads, SeparateExperimentsOnTwoThreadsKeepTheirLidarsAndEveryWarning) {
  const Plugin& plugin = Plugin::get();
  ovix::ErrorStorage::takeWarnings();

  StartLine start(kThreads);
  std::vector<Edits> edits(kThreads);
  std::vector<std::thread> threads;
  for (Edits& own : edits) {
    threads.emplace_back([&plugin, &start, &own] { editOwnExperiment(plugin, start, own); });
  }
  for (std::thread& thread : threads) thread.join();

  // Each experiment got its lidars in pairs (Lidar_1 and its copy Lidar_2, ...)
  // with ids of its own.
  std::vector<std::string> expectedNames;
  for (int i = 1; i <= 2 * kRounds; ++i) expectedNames.push_back("Lidar_" + std::to_string(i));
  for (const Edits& own : edits) {
    EXPECT_THAT(own.failures, testing::IsEmpty());
    EXPECT_EQ(own.names, expectedNames);
    EXPECT_EQ(own.ids.size(), expectedNames.size());
  }

  // The store holds every rename of both threads.
  const std::vector<std::string> warnings = ovix::ErrorStorage::takeWarnings();
  std::map<std::string, int> counts;
  for (const std::string& warning : warnings) ++counts[warning];
  ASSERT_EQ(warnings.size(), static_cast<size_t>(kThreads * kRounds));
  for (int round = 0; round < kRounds; ++round) {
    const std::string renamed = "Sensor name Lidar_" + std::to_string(2 * round + 1) +
                                " changed to Lidar_" + std::to_string(2 * round + 2);
    EXPECT_EQ(counts[renamed], kThreads) << renamed;
  }
}

}  // namespace
