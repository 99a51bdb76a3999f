#include "ovix/Experiment.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

#include "ovix/WorldObject.h"

namespace ovix {

const std::string kWorldModelDataObjectName = "ovix/worldmodel";

}  // namespace ovix

namespace ovix::pb_objects {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Calls visit on message and on every sub-message present below it.
template <class Visit>
void forEachMessage(const Message& message, const Visit& visit) {
  visit(message);
  const auto* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (field->is_repeated()) {
      for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
        forEachMessage(reflection->GetRepeatedMessage(message, field, i), visit);
      }
    } else {
      forEachMessage(reflection->GetMessage(message, field), visit);
    }
  }
}

int32_t largestUniqueId(const DataModelSet& models) {
  int32_t largest = 0;
  for (const auto& entry : models.getAll()) {
    forEachMessage(*entry.second, [&largest](const Message& message) {
      const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName("uniqueID");
      if (field == nullptr || field->is_repeated() ||
          field->cpp_type() != FieldDescriptor::CPPTYPE_INT32 ||
          !message.GetReflection()->HasField(message, field)) {
        return;
      }
      largest = std::max(largest, message.GetReflection()->GetInt32(message, field));
    });
  }
  return largest;
}

std::multiset<std::string> sensorNames(const DataModelSet& models) {
  std::multiset<std::string> names;
  for (const auto& entry : models.getAll()) {
    forEachMessage(*entry.second, [&names](const Message& message) {
      if (message.GetDescriptor()->full_name() != "pb.SensorBase") return;
      const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName("name");
      if (message.GetReflection()->HasField(message, field)) {
        names.insert(message.GetReflection()->GetString(message, field));
      }
    });
  }
  return names;
}

// name without a trailing "_<digits>".
std::string stemOf(const std::string& name) {
  const auto underscore = name.find_last_of('_');
  if (underscore == std::string::npos || underscore + 1 == name.size()) return name;
  const bool numbered = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(underscore) + 1,
                                    name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return numbered ? name.substr(0, underscore) : name;
}

std::string numberedName(const std::string& name, const std::multiset<std::string>& taken) {
  const std::string stem = stemOf(name);
  for (unsigned long number = 1;; ++number) {
    std::string candidate = stem + "_" + std::to_string(number);
    if (taken.count(candidate) == 0) return candidate;
  }
}

}  // namespace

Experiment::Experiment() {
  dataModels.addDataModel(kWorldModelDataObjectName, std::make_unique<pb::WorldModel>());
}

Experiment::~Experiment() = default;

bool Experiment::isValid() const { return true; }

const DataModelSet& Experiment::getDataModels() const { return dataModels; }

DataModelSet& Experiment::getDataModels() { return dataModels; }

int32_t Experiment::createUniqueId() const {
  const int32_t largest = std::max(lastUniqueId, largestUniqueId(dataModels));
  if (largest == std::numeric_limits<int32_t>::max()) {
    throw std::runtime_error("No unique id left in the experiment");
  }
  lastUniqueId = largest + 1;
  return lastUniqueId;
}

std::string Experiment::createUniqueName(const std::string& base, bool alwaysNumbered) const {
  const auto taken = sensorNames(dataModels);
  if (!alwaysNumbered && taken.count(base) == 0) return base;
  return numberedName(base, taken);
}

std::string Experiment::createUniqueRename(const std::string& current,
                                           const std::string& requested) const {
  auto taken = sensorNames(dataModels);
  const auto own = taken.find(current);
  if (own != taken.end()) taken.erase(own);
  if (taken.count(requested) == 0) return requested;
  return numberedName(requested, taken);
}

const pb::WorldModel& Experiment::getWorldModel() const {
  return dynamic_cast<const pb::WorldModel&>(dataModels.getDataModel(kWorldModelDataObjectName));
}

pb::WorldModel& Experiment::mutableWorldModel() {
  return dynamic_cast<pb::WorldModel&>(dataModels.getDataModel(kWorldModelDataObjectName));
}

WorldObject& Experiment::addWorldObject(const pb::WorldObject& worldObject) {
  const bool idTaken = !worldObject.has_uniqueid() || findWorldObject(worldObject.uniqueid());
  const int32_t uniqueId = idTaken ? createUniqueId() : worldObject.uniqueid();
  auto& list = *mutableWorldModel().mutable_worldobject();
  pb::WorldObject* added = list.Add();
  try {
    added->CopyFrom(worldObject);
    added->set_uniqueid(uniqueId);
    worldObjects.push_back(std::make_unique<WorldObject>(added, this));
  } catch (...) {
    list.RemoveLast();
    throw;
  }
  return *worldObjects.back();
}

WorldObject* Experiment::findWorldObject(int32_t uniqueId) {
  for (const auto& worldObject : worldObjects) {
    if (worldObject->isValid() && worldObject->getUniqueId() == uniqueId) return worldObject.get();
  }
  return nullptr;
}

}  // namespace ovix::pb_objects
