// Drives libLidarPlugin.so as a host does: loaded with dlopen, reached only
// through its exported functions and the host runtime's own functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/ObjectFunctions.h"
#include "ovix/ErrorCodes.h"
#include "ovix/ErrorStorage.h"
#include "support/LidarPluginExports.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"

// Makes address reuse certain, whatever the allocator: while a size is armed,
// blocks of that size allocated meanwhile are not freed when deleted but handed
// out again, the last deleted first, by the next allocation of that size.
namespace recycling {
namespace {

// Zero means that no size is armed. allocate therefore excludes requests of size 0, which would
// otherwise match the disarmed state.
std::atomic<std::size_t> armedSize{0};
constexpr int kSlots = 64;
// The blocks obtained from malloc while armed. An entry stays when its block is stashed or handed
// out again, so the same block is recognised at its next delete too. These are plain arrays
// because a container would call operator new from within operator new.
void* tracked[kSlots];
int trackedCount = 0;
// Used as a stack. Only tracked blocks enter it, so it cannot outgrow tracked.
void* stash[kSlots];
int stashCount = 0;

// With sizeof(T) armed, the first new T comes from malloc and is tracked, its delete puts the
// block on the stash, and the next new T returns that very address. Requests of other sizes go
// straight to malloc.
void* allocate(std::size_t size) {
  const bool armed = size != 0 && size == armedSize.load(std::memory_order_relaxed);
  if (armed && stashCount > 0) return stash[--stashCount];
  // malloc(0) may return null, which would look like a failure here, while operator new must
  // return a usable pointer even for size 0.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  // Once the 64 slots are taken, further blocks are not tracked and are freed as usual when
  // deleted.
  if (armed && trackedCount < kSlots) tracked[trackedCount++] = memory;
  return memory;
}

// No size reaches this function, so a block is recognised by its address in tracked.
void release(void* memory) {
  if (memory != nullptr && armedSize.load(std::memory_order_relaxed) != 0 && stashCount < kSlots) {
    for (int i = 0; i < trackedCount; ++i) {
      if (tracked[i] == memory) {
        stash[stashCount++] = memory;
        return;
      }
    }
  }
  // Everything from allocate came from malloc, so blocks that were never tracked, and tracked ones
  // deleted after the scope has ended, can all end here.
  std::free(memory);
}

// Arms `size` for the scope; the stashed blocks are freed at its end.
class Scope {
 public:
  explicit Scope(std::size_t size) { armedSize = size; }
  ~Scope() {
    // Disarming makes later deletes go straight to free. Blocks still in use are not on the stash;
    // their owners free them later. Clearing the tracked count keeps the next scope from
    // recognising addresses of this one.
    armedSize = 0;
    while (stashCount > 0) std::free(stash[--stashCount]);
    trackedCount = 0;
  }
};

}  // namespace
}  // namespace recycling

// These replace the operators for the whole program, so they have to come as a matching set:
// whatever new takes from malloc must reach free through each form of delete. The forms that
// receive a size drop it, since release works by address.
void* operator new(std::size_t size) { return recycling::allocate(size); }
void* operator new[](std::size_t size) { return recycling::allocate(size); }
void operator delete(void* memory) noexcept { recycling::release(memory); }
void operator delete[](void* memory) noexcept { recycling::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { recycling::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { recycling::release(memory); }

namespace {

using test_support::Plugin;

// An experiment with a car (roof and front holders), a truck (front holder
// only) and a tree that cannot carry sensors, held through handles as a host
// holds them. Every handle a test takes is released at its end.
class LidarEditingExportsTest : public ::testing::Test {
 protected:
  LidarEditingExportsTest() : plugin(Plugin::get()) {
    auto owned = test_support::makeExperiment();
    // Read before the move below, which empties owned. The pointer lets tests look at the model
    // behind the handles and does not own the experiment.
    experimentObject = owned.get();
    carId = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    truckId = test_support::addWorldObject(*owned, "truck", true, {0}).getUniqueId();
    treeId = test_support::addWorldObject(*owned, "tree", false).getUniqueId();
    experiment = host::createExperimentHandle(std::move(owned));
    car = worldObject(experiment, carId);
    truck = worldObject(experiment, truckId);
    tree = worldObject(experiment, treeId);
    // Clears what earlier tests left in the store, so a test that looks at the warnings sees only
    // its own.
    ovix::ErrorStorage::takeWarnings();
  }

  ~LidarEditingExportsTest() override {
    // Last taken, first released, then the fixture's world objects and the experiment at the end,
    // so that a handle goes before the one it was obtained from.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) velorin_object_release(*it);
    velorin_object_release(tree);
    velorin_object_release(truck);
    velorin_object_release(car);
    velorin_object_release(experiment);
  }

  // Puts the handle on the list for release at the end of the test and returns it, so a call can
  // be wrapped in place. A handle kept here must not be released by the test as well.
  velorin_object_t* keep(velorin_object_t* handle) {
    taken.push_back(handle);
    return handle;
  }

  // The caller owes the release: the fixture does it for its own three, a test passes the result
  // to keep.
  velorin_object_t* worldObject(velorin_object_t* owner, int32_t id) {
    velorin_object_t* handle = nullptr;
    EXPECT_EQ(velorin_experiment_get_worldobject(owner, id, &handle), ovix::kSuccess);
    return handle;
  }

  velorin_object_t* createLidar(velorin_object_t* on) {
    velorin_object_t* lidar = nullptr;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_EQ(plugin.velorin_worldobject_create_lidar(on, &lidar), ovix::kSuccess)
        << ovix::lastErrorMessage();
    return keep(lidar);
  }

  // The unique ids of a list's items, in order.
  std::vector<int32_t> idsOf(velorin_object_t* list) {
    // Should the size call fail, -1 makes the loop run zero times and the result is empty.
    int32_t size = -1;
    EXPECT_EQ(velorin_list_get_size(list, &size), ovix::kSuccess);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < size; ++i) {
      velorin_object_t* item = nullptr;
      EXPECT_EQ(velorin_list_get_item(list, i, &item), ovix::kSuccess);
      int32_t id = 0;
      EXPECT_EQ(plugin.velorin_lidar_get_unique_id(item, &id), ovix::kSuccess);
      ids.push_back(id);
      // The id is already copied, so the item's handle can go at once instead of waiting for the
      // end of the test.
      velorin_object_release(item);
    }
    return ids;
  }

  int32_t idOf(velorin_object_t* lidar) {
    int32_t id = 0;
    EXPECT_EQ(plugin.velorin_lidar_get_unique_id(lidar, &id), ovix::kSuccess);
    return id;
  }

  std::string nameOf(velorin_object_t* lidar) {
    // Starts as an empty string, so a failed call that writes nothing returns "".
    char name[64] = "";
    EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, sizeof name), ovix::kSuccess);
    return name;
  }

  // Reaches past the exports into the model, for settings that the tests cannot make through the
  // plug-in's functions used here. index counts lidars in model order, and the mutable accessors
  // create sub-messages that are absent.
  pb::ScannerSensor& settingsOf(int index) {
    return *test_support::lidarModel(*experimentObject)
                .mutable_sensor(index)
                ->mutable_scannersensor();
  }

  const Plugin& plugin;
  ovix::pb_objects::Experiment* experimentObject = nullptr;
  velorin_object_t* experiment = nullptr;
  velorin_object_t* car = nullptr;
  velorin_object_t* truck = nullptr;
  velorin_object_t* tree = nullptr;
  int32_t carId = 0, truckId = 0, treeId = 0;
  // In the order taken; the destructor relies on it.
  std::vector<velorin_object_t*> taken;
};

TEST_F(LidarEditingExportsTest, CreatedLidarIsTheLastItemOfTheExperimentList) {
  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  // keep has stored the pointer, so list can take the second handle below.
  EXPECT_TRUE(idsOf(keep(list)).empty());

  createLidar(car);
  velorin_object_t* lidar = createLidar(truck);
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  const auto ids = idsOf(keep(list));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.back(), idOf(lidar));
  EXPECT_EQ(nameOf(lidar), "Lidar_2");
}

TEST_F(LidarEditingExportsTest, FailuresAreCodesAndLeaveOutParametersAlone) {
  velorin_object_t* lidar = createLidar(car);
  // Never dereferenced, only compared. Unlike null, it also shows a call that clears the out
  // parameter before failing.
  velorin_object_t* const sentinel = reinterpret_cast<velorin_object_t*>(0x1);
  velorin_object_t* out = sentinel;

  // A valid handle to the wrong kind of object is a runtime error; kInvalidArgument is what the
  // null arguments in the next test get.
  EXPECT_EQ(plugin.velorin_worldobject_create_lidar(lidar, &out), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(),
            "Cannot get object of 'lidar::pb_objects::LidarSensor' as "
            "'ovix::pb_objects::WorldObject'. std::bad_cast");
  EXPECT_EQ(out, sentinel);

  EXPECT_EQ(plugin.velorin_worldobject_create_lidar(tree, &out), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "tree is not eligible for sensor attachment");
  EXPECT_EQ(out, sentinel);
  // The one lidar is the car's from the start of the test: the attempt on the tree left nothing
  // half made in the model.
  EXPECT_EQ(test_support::lidarModel(*experimentObject).sensor_size(), 1);

  EXPECT_EQ(plugin.velorin_experiment_get_lidar_list(car, &out), ovix::kRuntimeError);
  EXPECT_EQ(out, sentinel);
}

TEST_F(LidarEditingExportsTest, NullHandlesAndNullOutParametersAreErrorCodes) {
  velorin_object_t* lidar = createLidar(car);
  velorin_object_t* handle = nullptr;
  int32_t count = 0;
  double value = 0;
  // The table passes this buffer with a size of 7, one short of the 8 that "Lidar_1" needs with
  // its terminator.
  char name[16];
  const Plugin& p = plugin;
  const struct {
    const char* name;
    std::function<int32_t()> call;
  } rows[] = {
      {"list, null experiment",
       [&] { return p.velorin_experiment_get_lidar_list(nullptr, &handle); }},
      {"list, null out", [&] { return p.velorin_experiment_get_lidar_list(experiment, nullptr); }},
      {"create, null world object",
       [&] { return p.velorin_worldobject_create_lidar(nullptr, &handle); }},
      {"create, null out", [&] { return p.velorin_worldobject_create_lidar(car, nullptr); }},
      {"attached, null world object",
       [&] { return p.velorin_worldobject_get_attached_lidar_list(nullptr, &handle); }},
      {"attached, null out",
       [&] { return p.velorin_worldobject_get_attached_lidar_list(car, nullptr); }},
      {"get max, null lidar",
       [&] { return p.velorin_lidar_get_max_detectable_objects(nullptr, &count); }},
      {"get max, null out",
       [&] { return p.velorin_lidar_get_max_detectable_objects(lidar, nullptr); }},
      {"set max, null lidar",
       [&] { return p.velorin_lidar_set_max_detectable_objects(nullptr, 1); }},
      {"output size, null lidar", [&] { return p.velorin_lidar_get_output_size(nullptr, &count); }},
      {"output size, null out", [&] { return p.velorin_lidar_get_output_size(lidar, nullptr); }},
      {"fov, null out", [&] { return p.velorin_lidar_get_fov(lidar, nullptr); }},
      {"set fov, null lidar", [&] { return p.velorin_lidar_set_fov(nullptr, 0.1); }},
      {"range, null lidar", [&] { return p.velorin_lidar_get_range(nullptr, &value); }},
      {"pose, null out", [&] { return p.velorin_lidar_get_pose(lidar, nullptr); }},
      {"name, null buffer", [&] { return p.velorin_lidar_get_name(lidar, nullptr, 16); }},
      {"name, buffer too small", [&] { return p.velorin_lidar_get_name(lidar, name, 7); }},
      {"unique id, null out", [&] { return p.velorin_lidar_get_unique_id(lidar, nullptr); }},
      {"remove, null lidar", [&] { return p.velorin_lidar_remove(nullptr); }},
      {"attach, null world object",
       [&] { return p.velorin_lidar_attach_to_worldobject(lidar, nullptr); }},
      {"copy, null out",
       [&] { return p.velorin_lidar_copy_to_worldobject(lidar, truck, nullptr); }},
      {"beam count, null out",
       [&] { return p.velorin_lidar_get_horizontal_beam_count(lidar, nullptr); }},
      {"beam count, null lidar",
       [&] { return p.velorin_lidar_get_vertical_beam_count(nullptr, &count); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), ovix::kInvalidArgument);
    EXPECT_NE(ovix::lastErrorMessage(), "");
  }
  // The refused calls include a remove and a copy with a valid source, so the count shows that
  // neither changed the model.
  EXPECT_EQ(test_support::lidarModel(*experimentObject).sensor_size(), 1)
      << "a refused copy adds nothing";
  EXPECT_EQ(nameOf(lidar), "Lidar_1");
}

TEST_F(LidarEditingExportsTest, MaxDetectableObjectsTakesAnyValue) {
  velorin_object_t* lidar = createLidar(car);
  // Zero and negative numbers are stored as given, unlike the range setting, which has limits.
  for (int32_t value : {7, 0, -4}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(plugin.velorin_lidar_set_max_detectable_objects(lidar, value), ovix::kSuccess);
    // 99 is none of the values set, so a getter that reports success without writing is noticed.
    int32_t read = 99;
    ASSERT_EQ(plugin.velorin_lidar_get_max_detectable_objects(lidar, &read), ovix::kSuccess);
    EXPECT_EQ(read, value);
  }
}

TEST_F(LidarEditingExportsTest, OutputSizeIsMaxObjectsTimesScanCellSize) {
  velorin_object_t* lidar = createLidar(car);
  int32_t size = 0;
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  // Three objects by default times a scan cell of one beam.
  EXPECT_EQ(size, 3);

  // With a vertical scan the cell is the vertical beam count, so the size becomes 3 * 16 = 48.
  settingsOf(0).set_scandirection(pb::ScannerSensor::scanDirectionVertical);
  settingsOf(0).set_beamcountvertical(16);
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  EXPECT_EQ(size, 48);

  // A matrix cell is the product of both beam counts: 65536 * 16384 = 1073741824. Three of them
  // make 3221225472, which is above the 32-bit maximum; less 4294967296 it reads -1073741824.
  settingsOf(0).set_scanpattern(pb::ScannerSensor::scanPatternMatrix);
  settingsOf(0).set_beamcounthorizontal(1 << 16);
  settingsOf(0).set_beamcountvertical(1 << 14);
  settingsOf(0).set_maxdetectableobjects(3);
  ASSERT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kSuccess);
  EXPECT_EQ(size, -1073741824) << "3 * 2^30 wraps in 32 bits";

  settingsOf(0).set_scanpattern(pb::ScannerSensor::scanPatternUnknown);
  // A value that no successful call above produced, so the check at the end shows that the failure
  // left it alone.
  size = 12345;
  EXPECT_EQ(plugin.velorin_lidar_get_output_size(lidar, &size), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "Cannot determine scan cell size for sensor: Lidar_1");
  EXPECT_EQ(size, 12345);
}

TEST_F(LidarEditingExportsTest, ForwardedSettingsReachTheLidar) {
  velorin_object_t* lidar = createLidar(car);
  double value = 0;
  ASSERT_EQ(plugin.velorin_lidar_get_range(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 200);
  EXPECT_EQ(plugin.velorin_lidar_set_range(lidar, 50), ovix::kSuccess);
  // Below the lower limit of 0.01. The read that follows must still give 50: a refused value does
  // not replace the old one.
  EXPECT_EQ(plugin.velorin_lidar_set_range(lidar, 0.001), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(), "Value must be between 0.01 and 1000.");
  ASSERT_EQ(plugin.velorin_lidar_get_range(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 50);

  ASSERT_EQ(plugin.velorin_lidar_get_fov(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 0.00087266);
  EXPECT_EQ(plugin.velorin_lidar_set_fov(lidar, 0.001), ovix::kSuccess);
  ASSERT_EQ(plugin.velorin_lidar_get_fov(lidar, &value), ovix::kSuccess);
  EXPECT_EQ(value, 0.001);
  // The field of view is kept as the width of the default beam, so the setter is checked in the
  // model as well as through the getter.
  EXPECT_EQ(settingsOf(0).defaultbeaminfo().width(), 0.001);

  velorin_pose_t pose{};
  ASSERT_EQ(plugin.velorin_lidar_get_pose(lidar, &pose), ovix::kSuccess);
  EXPECT_EQ(pose.x, 0);
  EXPECT_EQ(pose.z, 1.5);
  EXPECT_EQ(pose.yaw, 0);

  int32_t count = 0;
  settingsOf(0).set_beamcounthorizontal(32);
  ASSERT_EQ(plugin.velorin_lidar_get_horizontal_beam_count(lidar, &count), ovix::kSuccess);
  EXPECT_EQ(count, 32);
  ASSERT_EQ(plugin.velorin_lidar_get_vertical_beam_count(lidar, &count), ovix::kSuccess);
  // Only the horizontal count was set; the vertical one reads 1 by itself.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(plugin.velorin_lidar_get_horizontal_beam_count(car, &count), ovix::kRuntimeError)
      << "a world object has no beams";

  // "Lidar_1" and its terminator fill these 8 bytes exactly, so 7 is the largest size that must be
  // refused.
  char name[8] = "unset";
  EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, 7), ovix::kInvalidArgument);
  EXPECT_STREQ(name, "unset") << "too small a buffer stays untouched";
  EXPECT_EQ(plugin.velorin_lidar_get_name(lidar, name, 8), ovix::kSuccess);
  EXPECT_STREQ(name, "Lidar_1");
}

TEST_F(LidarEditingExportsTest, RemovedLidarIsGoneAndItsHandleSaysSo) {
  // The handle outlives its lidar: after the removal it can still be passed to calls, which report
  // it as no longer valid, and it is still released at the end of the test.
  velorin_object_t* first = createLidar(car);
  velorin_object_t* second = createLidar(car);
  const int32_t secondId = idOf(second);
  ASSERT_EQ(plugin.velorin_lidar_remove(first), ovix::kSuccess);

  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  EXPECT_EQ(idsOf(keep(list)), std::vector<int32_t>{secondId});
  double range = -1;
  EXPECT_EQ(plugin.velorin_lidar_get_range(first, &range), ovix::kRuntimeError);
  EXPECT_EQ(ovix::lastErrorMessage(),
            "Cannot get object of 'lidar::pb_objects::LidarSensor'. Object is no longer valid");
  EXPECT_EQ(range, -1);
  // A second removal is an error too and does not fall on the remaining lidar.
  EXPECT_EQ(plugin.velorin_lidar_remove(first), ovix::kRuntimeError);
}

// A handle that recognised its lidar by address alone would come alive again here, because the new
// lidar lies at the old one's address. The test forces that reuse and then expects each call
// through an old handle to fail without touching the newcomer.
TEST_F(LidarEditingExportsTest, AHandleOfARemovedLidarStaysInvalidWhenANewOneTakesItsPlace) {
  velorin_object_t* removed = nullptr;
  velorin_object_t* listed = nullptr;
  velorin_object_t* created = nullptr;
  // Kept for the comparison of addresses only; the object it points to is deleted within the
  // block.
  const pb::LidarSensor* oldAddress = nullptr;
  {
    // Armed before the first lidar is made, since only blocks allocated inside the scope are
    // tracked. The removal then stashes the lidar's block and the next creation takes it.
    recycling::Scope reuse(sizeof(pb::LidarSensor));
    removed = createLidar(car);
    oldAddress = &test_support::lidarModel(*experimentObject).sensor(0);
    velorin_object_t* list = nullptr;
    ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
    keep(list);
    // A second way to a handle on the same lidar; the loop below tries both.
    ASSERT_EQ(velorin_list_get_item(list, 0, &listed), ovix::kSuccess);
    keep(listed);
    ASSERT_EQ(plugin.velorin_lidar_remove(removed), ovix::kSuccess);
    // Must happen inside the scope, whose end frees the stash and with it the certain reuse.
    created = createLidar(truck);
  }
  const pb::LidarModel& model = test_support::lidarModel(*experimentObject);
  ASSERT_EQ(model.sensor_size(), 1);
  // Without the same address the rest would prove nothing, so the test stops here.
  ASSERT_EQ(&model.sensor(0), oldAddress) << "the new lidar must sit where the removed one was";
  // The whole model as bytes: a write to the new lidar through an old handle, such as the range of
  // 5 or the maximum of 9 below, would show up as a difference.
  const std::string before = model.SerializeAsString();

  const std::string stale =
      "Cannot get object of 'lidar::pb_objects::LidarSensor'. Object is no longer valid";
  const Plugin& p = plugin;
  // These out parameters are shared by all rows and checked once after the loop, so a single write
  // by one of the refused calls is enough to fail.
  double value = -1;
  int32_t number = -1;
  velorin_pose_t pose{};
  char name[32] = "";
  velorin_object_t* copy = nullptr;
  const struct {
    const char* name;
    std::function<int32_t(velorin_object_t*)> call;
  } rows[] = {
      {"get range", [&](velorin_object_t* h) { return p.velorin_lidar_get_range(h, &value); }},
      {"set range", [&](velorin_object_t* h) { return p.velorin_lidar_set_range(h, 5); }},
      {"get fov", [&](velorin_object_t* h) { return p.velorin_lidar_get_fov(h, &value); }},
      {"set fov", [&](velorin_object_t* h) { return p.velorin_lidar_set_fov(h, 0.1); }},
      {"get pose", [&](velorin_object_t* h) { return p.velorin_lidar_get_pose(h, &pose); }},
      {"get name",
       [&](velorin_object_t* h) { return p.velorin_lidar_get_name(h, name, sizeof name); }},
      {"get unique id",
       [&](velorin_object_t* h) { return p.velorin_lidar_get_unique_id(h, &number); }},
      {"get max",
       [&](velorin_object_t* h) { return p.velorin_lidar_get_max_detectable_objects(h, &number); }},
      {"set max",
       [&](velorin_object_t* h) { return p.velorin_lidar_set_max_detectable_objects(h, 9); }},
      {"output size",
       [&](velorin_object_t* h) { return p.velorin_lidar_get_output_size(h, &number); }},
      {"beam count",
       [&](velorin_object_t* h) { return p.velorin_lidar_get_horizontal_beam_count(h, &number); }},
      {"attach",
       [&](velorin_object_t* h) { return p.velorin_lidar_attach_to_worldobject(h, car); }},
      {"copy",
       [&](velorin_object_t* h) { return p.velorin_lidar_copy_to_worldobject(h, car, &copy); }},
      {"remove", [&](velorin_object_t* h) { return p.velorin_lidar_remove(h); }},
  };
  // remove is the last row, so if it wrongly worked for the first handle, the others would already
  // have been tried against a living lidar.
  for (velorin_object_t* handle : {removed, listed}) {
    SCOPED_TRACE(handle == removed ? "created handle" : "list item handle");
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(row.call(handle), ovix::kRuntimeError);
      EXPECT_EQ(ovix::lastErrorMessage(), stale);
    }
  }
  EXPECT_EQ(model.SerializeAsString(), before) << "the new lidar is untouched";
  EXPECT_EQ(value, -1);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(copy, nullptr);
  // The name was free again after the removal, so the new lidar carries the same one as the old.
  EXPECT_EQ(nameOf(created), "Lidar_1") << "the new lidar's own handle works";
}

TEST_F(LidarEditingExportsTest, ReadingLeavesTheModelsBytesAsTheyWere) {
  // Lidars as a file may hold them: with only the scanner settings, sensor base and pose that
  // every lidar has, a pose without an orientation, one without a position; one made through
  // the plug-in; and two that lack even those, which the first wrap completes.
  pb::LidarModel& model = test_support::lidarModel(*experimentObject);
  // The mutable accessors create each message on the way down. An empty message that is present
  // takes up bytes when serialized, while an absent one takes none, so the bytes reveal a getter
  // that creates what it only meant to read.
  model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->mutable_relativepose();
  pb::SensorBase* base = model.add_sensor()->mutable_scannersensor()->mutable_sensorbase();
  base->set_name("EmptyPose");
  // Puts this lidar on the car, so the attached list below has to wrap it along with the one made
  // through the plug-in.
  base->set_worldobjectid(carId);
  base->mutable_relativepose();
  model.add_sensor()
      ->mutable_scannersensor()
      ->mutable_sensorbase()
      ->mutable_relativepose()
      ->mutable_position()
      ->set_x(1);
  model.add_sensor()
      ->mutable_scannersensor()
      ->mutable_sensorbase()
      ->mutable_relativepose()
      ->mutable_orientation()
      ->set_yaw(1);
  createLidar(car);
  // Sensors 5 and 6, counting from 0, come after the last plug-in call of the set-up, so they are
  // still incomplete when the expected bytes are worked out.
  model.add_sensor();
  model.add_sensor()->mutable_scannersensor()->set_maxdetectableobjects(2);

  const Plugin& p = plugin;
  double value = 0;
  int32_t number = 0;
  velorin_pose_t pose{};
  char name[32] = "";
  velorin_object_t* out = nullptr;
  const struct {
    const char* name;
    std::function<void(velorin_object_t*)> call;
  } reads[] = {
      {"get range", [&](velorin_object_t* h) { p.velorin_lidar_get_range(h, &value); }},
      {"get fov", [&](velorin_object_t* h) { p.velorin_lidar_get_fov(h, &value); }},
      {"get pose", [&](velorin_object_t* h) { p.velorin_lidar_get_pose(h, &pose); }},
      {"get name", [&](velorin_object_t* h) { p.velorin_lidar_get_name(h, name, sizeof name); }},
      {"get unique id", [&](velorin_object_t* h) { p.velorin_lidar_get_unique_id(h, &number); }},
      {"get max",
       [&](velorin_object_t* h) { p.velorin_lidar_get_max_detectable_objects(h, &number); }},
      {"output size", [&](velorin_object_t* h) { p.velorin_lidar_get_output_size(h, &number); }},
      {"horizontal beams",
       [&](velorin_object_t* h) { p.velorin_lidar_get_horizontal_beam_count(h, &number); }},
      {"vertical beams",
       [&](velorin_object_t* h) { p.velorin_lidar_get_vertical_beam_count(h, &number); }},
      {"experiment list",
       [&](velorin_object_t*) {
         // The row ignores the handle it is given, since it reads a list and not a lidar. out is
         // kept only on success, as otherwise it may still hold an earlier handle that is already
         // on the list.
         if (p.velorin_experiment_get_lidar_list(experiment, &out) == 0) keep(out);
       }},
      {"attached list",
       [&](velorin_object_t*) {
         if (p.velorin_worldobject_get_attached_lidar_list(car, &out) == 0) keep(out);
       }},
  };

  // The expected state is built by hand on a copy, before the plug-in has seen the two incomplete
  // lidars: they gain the missing empty messages and nothing else.
  pb::LidarModel completed = model;
  completed.mutable_sensor(5)
      ->mutable_scannersensor()
      ->mutable_sensorbase()
      ->mutable_relativepose();
  completed.mutable_sensor(6)
      ->mutable_scannersensor()
      ->mutable_sensorbase()
      ->mutable_relativepose();
  const std::string before = completed.SerializeAsString();
  velorin_object_t* list = nullptr;
  // Listing wraps the lidars and is the one read allowed to change the model, by completing
  // sensors 5 and 6. From here on the bytes must stay as they are.
  ASSERT_EQ(plugin.velorin_experiment_get_lidar_list(experiment, &list), ovix::kSuccess);
  keep(list);
  EXPECT_EQ(model.SerializeAsString(), before) << "listing";
  // Completing adds the bare messages only; no default values are filled in.
  EXPECT_EQ(model.sensor(5).ShortDebugString(),
            "scannersensor { sensorBase { relativePose { } } }");
  for (int32_t index = 0; index < model.sensor_size(); ++index) {
    SCOPED_TRACE(index);
    velorin_object_t* item = nullptr;
    ASSERT_EQ(velorin_list_get_item(list, index, &item), ovix::kSuccess);
    keep(item);
    for (const auto& read : reads) {
      SCOPED_TRACE(read.name);
      read.call(item);
      // Compared after each read and not once at the end, so the trace names the read and the
      // lidar that caused a change.
      EXPECT_EQ(model.SerializeAsString(), before);
    }
  }
  // Writing still creates what it writes into.
  velorin_object_t* bare = nullptr;
  ASSERT_EQ(velorin_list_get_item(list, 0, &bare), ovix::kSuccess);
  keep(bare);
  // The setter creates the beam settings this lidar lacked, yet leaves its empty pose without a
  // position.
  ASSERT_EQ(plugin.velorin_lidar_set_range(bare, 5), ovix::kSuccess);
  EXPECT_EQ(model.sensor(0).scannersensor().defaultbeaminfo().range(), 5);
  EXPECT_FALSE(model.sensor(0).scannersensor().sensorbase().relativepose().has_position());
}

TEST_F(LidarEditingExportsTest, AttachAndCopyWithinAndAcrossExperiments) {
  velorin_object_t* lidar = createLidar(car);
  // The lidar takes the pose of its new carrier's holder: a lidar made on the car reads x 0 and z
  // 1.5, and on the truck it reads x 2 and z 0.75.
  ASSERT_EQ(plugin.velorin_lidar_attach_to_worldobject(lidar, truck), ovix::kSuccess);
  velorin_pose_t pose{};
  ASSERT_EQ(plugin.velorin_lidar_get_pose(lidar, &pose), ovix::kSuccess);
  EXPECT_EQ(pose.x, 2);
  EXPECT_EQ(pose.z, 0.75);

  auto otherOwned = test_support::makeExperiment();
  auto* otherObject = otherOwned.get();
  const int32_t otherCarId =
      test_support::addWorldObject(*otherOwned, "other car", true).getUniqueId();
  // Kept before its car, so the release in reverse order lets the car go first.
  velorin_object_t* other = keep(host::createExperimentHandle(std::move(otherOwned)));
  velorin_object_t* otherCar = keep(worldObject(other, otherCarId));

  // Both handles are valid, but a lidar cannot be moved into another experiment. Copying, tried
  // next, does cross over.
  EXPECT_EQ(plugin.velorin_lidar_attach_to_worldobject(lidar, otherCar), ovix::kInvalidArgument);

  velorin_object_t* copy = nullptr;
  ASSERT_EQ(plugin.velorin_lidar_copy_to_worldobject(lidar, otherCar, &copy), ovix::kSuccess);
  keep(copy);
  // Names need to differ only within one experiment. The other one has no Lidar_1 yet, so the copy
  // keeps its name and no warning arises.
  EXPECT_EQ(nameOf(copy), "Lidar_1");
  EXPECT_TRUE(ovix::ErrorStorage::getWarnings().empty());
  EXPECT_EQ(test_support::lidarModel(*otherObject).sensor_size(), 1);

  // In its own experiment the name is taken, so the copy becomes Lidar_2, gets an id of its own
  // and leaves a warning. The first copy's handle is already kept, so copy can be overwritten.
  ASSERT_EQ(plugin.velorin_lidar_copy_to_worldobject(lidar, car, &copy), ovix::kSuccess);
  keep(copy);
  EXPECT_EQ(nameOf(copy), "Lidar_2");
  EXPECT_NE(idOf(copy), idOf(lidar));
  EXPECT_EQ(ovix::ErrorStorage::getWarnings(),
            std::vector<std::string>{"Sensor name Lidar_1 changed to Lidar_2"});
}

TEST_F(LidarEditingExportsTest, AttachedListHoldsThatWorldObjectsLidarsInModelOrder) {
  std::vector<int32_t> onTruck;
  // Car and truck alternate, so the truck's lidars are the second and fourth in the model. The
  // list must skip those between them and still keep their order.
  for (velorin_object_t* holder : {car, truck, car, truck, car}) {
    velorin_object_t* lidar = createLidar(holder);
    if (holder == truck) onTruck.push_back(idOf(lidar));
  }
  velorin_object_t* list = nullptr;
  ASSERT_EQ(plugin.velorin_worldobject_get_attached_lidar_list(truck, &list), ovix::kSuccess);
  EXPECT_EQ(idsOf(keep(list)), onTruck);
  // The tree cannot carry sensors, yet asking for its list succeeds and gives an empty one.
  ASSERT_EQ(plugin.velorin_worldobject_get_attached_lidar_list(tree, &list), ovix::kSuccess);
  EXPECT_TRUE(idsOf(keep(list)).empty());
}

}  // namespace
