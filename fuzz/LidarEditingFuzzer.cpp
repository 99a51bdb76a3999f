// libLidarPlugin.so loaded as a host loads it, its editing exports called in
// the order the input gives on two small experiments, through a pool of the
// handles the calls hand out. What must hold whatever the order:
// - every call returns one of the error codes, with a message on failure, and
//   leaves its out-parameter alone then;
// - a handle whose lidar was removed stays invalid for good, whatever is
//   created later;
// - a call that only reads leaves the lidar models' bytes as they were.
//
// Input: calls of one byte each (the call), each followed by one byte per
// handle it takes (an index into the pool, modulo its size) and by its value
// (four bytes of int32, eight of double, or one of buffer size).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/ObjectFunctions.h"
#include "lidar.pb.h"
#include "ovix/ErrorCodes.h"
#include "ovix/ErrorStorage.h"
#include "support/LidarPluginExports.h"
#include "support/TestExperiment.h"

namespace {

using test_support::Plugin;

constexpr std::size_t kMaxHandles = 24;
constexpr std::size_t kMaxCalls = 256;

struct Handle {
  velorin_object_t* handle;
  bool removed;  // its lidar was removed through it
};

// A lidar as an import leaves it: a pose that holds neither position nor orientation.
void addImportedLidar(ovix::pb_objects::Experiment& experiment, int32_t worldObjectId) {
  pb::ScannerSensor* scanner =
      test_support::lidarModel(experiment).add_sensor()->mutable_scannersensor();
  pb::SensorBase* base = scanner->mutable_sensorbase();
  base->set_uniqueid(900);
  base->set_worldobjectid(worldObjectId);
  base->set_name("Imported");
  base->mutable_relativepose();
  scanner->set_scanpattern(pb::ScannerSensor::scanPatternArray);
}

class Session {
 public:
  explicit Session(const Plugin& plugin) : plugin_(plugin) {
    auto owned = test_support::makeExperiment();
    models_.push_back(&test_support::lidarModel(*owned));
    const int32_t car = test_support::addWorldObject(*owned, "car", true).getUniqueId();
    const int32_t truck = test_support::addWorldObject(*owned, "truck", true, {0}).getUniqueId();
    const int32_t tree = test_support::addWorldObject(*owned, "tree", false).getUniqueId();
    addImportedLidar(*owned, car);
    auto other = test_support::makeExperiment();
    models_.push_back(&test_support::lidarModel(*other));
    const int32_t otherCar = test_support::addWorldObject(*other, "other car", true).getUniqueId();

    velorin_object_t* experiment = host::createExperimentHandle(std::move(owned));
    velorin_object_t* otherExperiment = host::createExperimentHandle(std::move(other));
    base_ = {experiment,
             worldObject(experiment, car),
             worldObject(experiment, truck),
             worldObject(experiment, tree),
             otherExperiment,
             worldObject(otherExperiment, otherCar)};
    for (velorin_object_t* handle : base_) handles_.push_back({handle, false});
  }

  // The lidars' handles first: they point into the experiments' models.
  ~Session() {
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
      if (!isBase(it->handle)) velorin_object_release(it->handle);
    }
    for (auto it = base_.rbegin(); it != base_.rend(); ++it) velorin_object_release(*it);
    ovix::ErrorStorage::takeWarnings();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void call(fuzzsupport::ByteReader& input);

 private:
  velorin_object_t* worldObject(velorin_object_t* experiment, int32_t id) {
    velorin_object_t* handle = nullptr;
    FUZZ_CHECK(velorin_experiment_get_worldobject(experiment, id, &handle) == ovix::kSuccess,
               ovix::lastErrorMessage());
    return handle;
  }

  bool isBase(velorin_object_t* handle) const {
    for (velorin_object_t* entry : base_) {
      if (entry == handle) return true;
    }
    return false;
  }

  Handle& pick(fuzzsupport::ByteReader& input) { return handles_[input.byte() % handles_.size()]; }

  void keep(velorin_object_t* handle) {
    if (handles_.size() < kMaxHandles) {
      handles_.push_back({handle, false});
    } else {
      velorin_object_release(handle);
    }
  }

  std::string modelBytes() const {
    std::string bytes;
    for (const pb::LidarModel* model : models_) bytes += model->SerializeAsString() + '|';
    return bytes;
  }

  // The checks every call's result must pass; `used` is the handle it worked on.
  void checkResult(int32_t code, const Handle& used, const char* name) {
    FUZZ_CHECK(code >= ovix::kSuccess && code <= ovix::kUnknownException,
               std::string(name) + " returned " + std::to_string(code));
    if (code != ovix::kSuccess) {
      FUZZ_CHECK(!ovix::lastErrorMessage().empty(), std::string(name) + " failed without a text");
    }
    FUZZ_CHECK(!used.removed || code != ovix::kSuccess,
               std::string(name) + " succeeded on the handle of a removed lidar");
  }

  const Plugin& plugin_;
  std::vector<pb::LidarModel*> models_;
  std::vector<velorin_object_t*> base_;
  std::vector<Handle> handles_;
};

void Session::call(fuzzsupport::ByteReader& input) {
  const Plugin& p = plugin_;
  const std::uint8_t which = input.byte() % 22;
  Handle& first = pick(input);
  velorin_object_t* const object = first.handle;
  velorin_object_t* const kUntouched = reinterpret_cast<velorin_object_t*>(0x10);
  const std::string before = modelBytes();
  bool readOnly = true;
  int32_t code = ovix::kSuccess;

  // A call that hands out a new handle: kept on success, none on failure.
  auto handOut = [&](const char* name, auto function, auto... arguments) {
    velorin_object_t* out = kUntouched;
    code = function(arguments..., &out);
    checkResult(code, first, name);
    if (code == ovix::kSuccess) {
      FUZZ_CHECK(out != kUntouched && out != nullptr, std::string(name) + " handed out nothing");
      keep(out);
    } else {
      FUZZ_CHECK(out == kUntouched, std::string(name) + " wrote its out-parameter and failed");
    }
  };
  // A getter of one value: untouched on failure.
  auto get = [&](const char* name, auto function, auto sentinel) {
    auto value = sentinel;
    code = function(object, &value);
    checkResult(code, first, name);
    if (code != ovix::kSuccess) {
      FUZZ_CHECK(std::memcmp(&value, &sentinel, sizeof value) == 0,
                 std::string(name) + " wrote its out-parameter and failed");
    }
  };
  auto set = [&](const char* name, auto function, auto value) {
    readOnly = false;
    code = function(object, value);
    checkResult(code, first, name);
  };

  switch (which) {
    case 0:
      readOnly = false;
      handOut("create", p.velorin_worldobject_create_lidar, object);
      break;
    case 1:
      handOut("lidar list", p.velorin_experiment_get_lidar_list, object);
      break;
    case 2:
      handOut("attached list", p.velorin_worldobject_get_attached_lidar_list, object);
      break;
    case 3: {
      const int32_t index = static_cast<int8_t>(input.byte());
      handOut("list item", velorin_list_get_item, object, index);
      break;
    }
    case 4:
      get("list size", velorin_list_get_size, int32_t{-7});
      break;
    case 5:
      get("max objects", p.velorin_lidar_get_max_detectable_objects, int32_t{-7});
      break;
    case 6:
      set("set max objects", p.velorin_lidar_set_max_detectable_objects, input.value<int32_t>());
      break;
    case 7:
      get("output size", p.velorin_lidar_get_output_size, int32_t{-7});
      break;
    case 8:
      get("fov", p.velorin_lidar_get_fov, -7.5);
      break;
    case 9:
      set("set fov", p.velorin_lidar_set_fov, input.value<double>());
      break;
    case 10:
      get("range", p.velorin_lidar_get_range, -7.5);
      break;
    case 11:
      set("set range", p.velorin_lidar_set_range, input.value<double>());
      break;
    case 12:
      get("pose", p.velorin_lidar_get_pose, velorin_pose_t{-7, -7, -7, -7, -7, -7});
      break;
    case 13: {
      const std::size_t size = input.byte() % 40;
      std::unique_ptr<char[]> buffer(size == 0 ? nullptr : new char[size]);
      if (size != 0) std::memset(buffer.get(), '#', size);
      code = p.velorin_lidar_get_name(object, buffer.get(), size);
      checkResult(code, first, "name");
      if (code == ovix::kSuccess) {
        FUZZ_CHECK(std::memchr(buffer.get(), '\0', size) != nullptr, "name without its NUL");
      } else {
        for (std::size_t i = 0; i < size; ++i) {
          FUZZ_CHECK(buffer[i] == '#', "name buffer written on failure");
        }
      }
      break;
    }
    case 14:
      get("unique id", p.velorin_lidar_get_unique_id, int32_t{-7});
      break;
    case 15:
      get("horizontal beams", p.velorin_lidar_get_horizontal_beam_count, int32_t{-7});
      break;
    case 16:
      get("vertical beams", p.velorin_lidar_get_vertical_beam_count, int32_t{-7});
      break;
    case 17:
      readOnly = false;
      code = p.velorin_lidar_remove(object);
      checkResult(code, first, "remove");
      if (code == ovix::kSuccess) first.removed = true;
      break;
    case 18: {
      readOnly = false;
      const Handle& target = pick(input);
      code = p.velorin_lidar_attach_to_worldobject(object, target.handle);
      checkResult(code, first, "attach");
      break;
    }
    case 19: {
      readOnly = false;
      const Handle& target = pick(input);
      handOut("copy", p.velorin_lidar_copy_to_worldobject, object, target.handle);
      break;
    }
    case 20:
      // Releasing a handle the pool holds; the experiments and their world
      // objects stay until the end.
      if (!isBase(object)) {
        readOnly = false;
        velorin_object_release(object);
        handles_.erase(handles_.begin() + (&first - handles_.data()));
      }
      break;
    default: {
      double range = -7.5;
      code = p.velorin_lidar_get_range(nullptr, &range);
      FUZZ_CHECK(code == ovix::kInvalidArgument, "a null handle gave " + std::to_string(code));
      break;
    }
  }
  if (readOnly) {
    FUZZ_CHECK(modelBytes() == before, "a call that only reads changed a lidar model");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Plugin& plugin = Plugin::get();
  fuzzsupport::ByteReader input(data, size);
  Session session(plugin);
  for (std::size_t calls = 0; calls < kMaxCalls && !input.empty(); ++calls) session.call(input);
  return 0;
}
