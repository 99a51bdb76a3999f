/*
 * Turns a protobuf text file of per-step sensor inputs into C records and answers lookups by step
 * time and sensor id. A table of names and byte offsets drives the filling: protobuf reflection
 * finds each field by name, and the value and its flag go to the listed offsets. read() builds the
 * map of steps and refuses duplicates as it goes; the const methods then only read that map. Each
 * input keeps its position in the file as text, so check() can still name the place after the
 * parsed message is gone.
 */
#include "TestAutomationFile.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "ProtoTextFile.h"
#include "lidarhost.pb.h"

namespace lidarhost {
namespace {

using google::protobuf::FieldDescriptor;

// Where each value of the record and its flag lie; the file's fields carry the values' names.
struct RecordValue {
  const char* name;
  // Both offsets count bytes from the start of the record. fill() writes one byte at `flag`, and 4
  // bytes (a type) or 8 bytes (a double) at `value`.
  std::size_t flag;
  std::size_t value;
  bool isType;  // a uint32 noise type; otherwise a double
};

// One token gives the field name and both offsets, so they cannot disagree: LocationX yields
// "LocationX", the offset of LocationXDefined and the offset of LocationX. A misspelt member does
// not compile, but a wrong isType does, and fill() would then read the field with the wrong
// getter.
#define LIDARHOST_VALUE(name, isType)                         \
  RecordValue {                                               \
#name, offsetof(VELORIN_SCANNERSENSOR_TA, name##Defined), \
        offsetof(VELORIN_SCANNERSENSOR_TA, name), isType      \
  }
// fill() walks this table front to back, so its order is the order of Input::values. An input
// field without a row here never reaches the record.
const RecordValue kRecordValues[] = {
    LIDARHOST_VALUE(LocationX, false),
    LIDARHOST_VALUE(LocationY, false),
    LIDARHOST_VALUE(LocationZ, false),
    LIDARHOST_VALUE(OrientationRoll, false),
    LIDARHOST_VALUE(OrientationPitch, false),
    LIDARHOST_VALUE(OrientationYaw, false),
    LIDARHOST_VALUE(Range, false),
    LIDARHOST_VALUE(NoiseAzimuthIllumination, false),
    LIDARHOST_VALUE(NoiseAziIlluType, true),
    LIDARHOST_VALUE(NoiseElevationIllumination, false),
    LIDARHOST_VALUE(NoiseElevIlluType, true),
    LIDARHOST_VALUE(NoiseAzimuthReflection, false),
    LIDARHOST_VALUE(NoiseAziReflectType, true),
    LIDARHOST_VALUE(NoiseElevationReflection, false),
    LIDARHOST_VALUE(NoiseElevReflectType, true),
    LIDARHOST_VALUE(NoiseRange, false),
    LIDARHOST_VALUE(NoiseRangeType, true),
    LIDARHOST_VALUE(DriftAzimuthGaussianSigma, false),
    LIDARHOST_VALUE(DriftAzimuthUnidirectionalRate, false),
    LIDARHOST_VALUE(DriftElevationGaussianSigma, false),
    LIDARHOST_VALUE(DriftElevationUnidirectionalRate, false),
    LIDARHOST_VALUE(DriftRangeGaussianSigma, false),
    LIDARHOST_VALUE(DriftRangeUnidirectionalRate, false),
};
#undef LIDARHOST_VALUE

// Fills the record from the input's present fields; the values given are listed in `values`.
VELORIN_SCANNERSENSOR_TA fill(const schema::TestAutomationInput& input,
                              std::vector<std::pair<std::string, double>>* values) {
  // The braces zero the record, which is what leaves flag and value at 0 for every field the input
  // omits.
  VELORIN_SCANNERSENSOR_TA record{};
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  const auto* descriptor = input.GetDescriptor();
  const auto* reflection = input.GetReflection();
  for (const RecordValue& entry : kRecordValues) {
    const FieldDescriptor* field = descriptor->FindFieldByName(entry.name);
    // A name the schema does not know is passed over just like a field that was not given: no
    // error, and the flag stays 0.
    if (field == nullptr || !reflection->HasField(input, field)) continue;
    bytes[entry.flag] = 1;
    double given = 0;
    if (entry.isType) {
      const std::uint32_t type = reflection->GetUInt32(input, field);
      std::memcpy(bytes + entry.value, &type, sizeof type);
      // A double holds every uint32 exactly, so listing the type among the doubles loses nothing.
      given = type;
    } else {
      given = reflection->GetDouble(input, field);
      std::memcpy(bytes + entry.value, &given, sizeof given);
    }
    if (values) values->emplace_back(entry.name, given);
  }
  return record;
}

}  // namespace

VELORIN_SCANNERSENSOR_TA TestAutomationFile::toRecord(const schema::TestAutomationInput& input) {
  return fill(input, nullptr);
}

TestAutomationFile TestAutomationFile::read(const std::string& path) {
  schema::TestAutomationFile message;
  const ProtoTextFile file(path, &message);
  // The descriptors serve as keys into the parse tree, which knows the line and column of each
  // field.
  const auto* stepField = message.GetDescriptor()->FindFieldByName("step");
  const auto* timeField = schema::TestAutomationStep::descriptor()->FindFieldByName("time");
  const auto* inputField = schema::TestAutomationStep::descriptor()->FindFieldByName("input");

  TestAutomationFile inputs;
  for (int s = 0; s < message.step_size(); ++s) {
    const schema::TestAutomationStep& step = message.step(s);
    const auto* stepTree = file.getTree()->GetTreeForNested(stepField, s);
    // Tested before time() is used, because an unset field would yield its default as if it had
    // been given. With no time field to point at, the message names the step's own position.
    if (!step.has_time()) {
      throw std::runtime_error(file.where(file.getTree(), stepField, s) + ": the step has no time");
    }
    // emplace() leaves an existing entry alone and reports it through `second`. With steps of
    // times 0, 40 and 40, the third one throws, at its time field.
    const auto added = inputs.steps_.emplace(step.time(), std::vector<Input>());
    if (!added.second) {
      throw std::runtime_error(file.where(stepTree, timeField) + ": a second step of time " +
                               std::to_string(step.time()));
    }
    std::vector<Input>& kept = added.first->second;
    for (int i = 0; i < step.input_size(); ++i) {
      const schema::TestAutomationInput& input = step.input(i);
      // Built before the uniqueID test because both messages below begin with its position. The
      // default id of an input without one goes no further, since the test throws.
      Input entry{input.uniqueid(), {}, {}, file.where(stepTree, inputField, i)};
      if (!input.has_uniqueid()) {
        throw std::runtime_error(entry.where + ": the input has no uniqueID");
      }
      // `kept` holds this step's inputs only, so the same sensor may appear again in another step.
      for (const Input& other : kept) {
        if (other.uniqueId == entry.uniqueId) {
          throw std::runtime_error(entry.where + ": a second input of sensor " +
                                   std::to_string(entry.uniqueId) + " in the step");
        }
      }
      entry.record = fill(input, &entry.values);
      kept.push_back(std::move(entry));
    }
  }
  return inputs;
}

std::set<std::int32_t> TestAutomationFile::getSensorIds() const {
  std::set<std::int32_t> ids;
  for (const auto& [time, inputs] : steps_) {
    for (const Input& input : inputs) ids.insert(input.uniqueId);
  }
  return ids;
}

// Times must match exactly; there is no fallback to an earlier step. The pointer leads into steps_
// and is valid only while this object lives unchanged.
const TestAutomationFile::Input* TestAutomationFile::find(std::int64_t time,
                                                          std::int32_t uniqueId) const {
  const auto step = steps_.find(time);
  if (step == steps_.end()) return nullptr;
  for (const Input& input : step->second) {
    if (input.uniqueId == uniqueId) return &input;
  }
  return nullptr;
}

void TestAutomationFile::check(const std::set<std::int32_t>& uniqueIds,
                               const std::set<std::int64_t>& stepTimes, bool runEndsEarly) const {
  for (const auto& [time, inputs] : steps_) {
    // The map is ordered by time, so stopping here skips only later steps. With stepTimes {0, 40}
    // and runEndsEarly, inputs at 80 are ignored while one at 20 still throws. An empty set has no
    // last element to read, hence the test before rbegin().
    if (runEndsEarly && !stepTimes.empty() && time > *stepTimes.rbegin()) break;
    for (const Input& input : inputs) {
      // The sensor is tested first, so an input wrong in both ways is reported for its sensor. A
      // step without inputs passes whatever its time.
      if (uniqueIds.count(input.uniqueId) == 0) {
        throw std::runtime_error(input.where + ": no lidar sensor has the unique id " +
                                 std::to_string(input.uniqueId));
      }
      if (stepTimes.count(time) == 0) {
        throw std::runtime_error(input.where + ": the run has no step of time " +
                                 std::to_string(time));
      }
    }
  }
}

}  // namespace lidarhost
