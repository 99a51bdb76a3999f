#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "objectmodel/Api.h"
#include "ovix/DataModelSet.h"

namespace ovix::pb_objects {

// The unique ids and sensor names that an experiment's data models carry, kept so that a new id
// or name costs a few lookups instead of a walk over every model. It finds what a walk over the
// models finds: every singular int32 "uniqueID" field present anywhere in a model, and the
// "name" of every pb.SensorBase.
//
// A model is indexed at the first use after it was added, element by element (the elements of
// the model's own message fields), and from then on follows the changes reported to it: after
// an element was added or changed (`changed`) and before it is deleted (`removing`). A model
// that DataModelSet::getDataModel has handed out for changes in place is walked anew at every
// use instead, for good: whoever holds that reference may change it at any time.
class OVIX_API ExperimentIndex {
 public:
  explicit ExperimentIndex(const DataModelSet& models);
  ~ExperimentIndex();
  ExperimentIndex(const ExperimentIndex&) = delete;
  ExperimentIndex& operator=(const ExperimentIndex&) = delete;

  // The largest unique id in the models, or 0 when none is larger.
  int32_t largestUniqueId();
  // A sensor name that no sensor carries: base itself when alwaysNumbered is false and base is
  // free, otherwise base's stem (base without a trailing "_<digits>") plus "_<n>" with the
  // smallest free n >= 1.
  std::string uniqueName(const std::string& base, bool alwaysNumbered);
  // The same with one sensor called current left out: the name it may take when requested.
  std::string uniqueRename(const std::string& current, const std::string& requested);

  // After element, an element of one of the model's own message fields, was added or changed.
  // Never fails: should the index run out of memory, it drops everything and is built anew at
  // its next use.
  void changed(const std::string& model, const google::protobuf::Message& element) noexcept;
  // Before element is deleted from the model.
  void removing(const std::string& model, const google::protobuf::Message* element) noexcept;

 private:
  // What one message and everything below it carries.
  struct Identities {
    std::vector<int32_t> ids;
    std::vector<std::string> names;
  };
  // Where the ids and names of a message type can be: its own two fields, and the message
  // fields whose types may carry some.
  struct Plan {
    const google::protobuf::FieldDescriptor* uniqueId = nullptr;
    const google::protobuf::FieldDescriptor* sensorName = nullptr;
    std::vector<const google::protobuf::FieldDescriptor*> children;
  };
  // Numbers in use, as maximal runs first -> last.
  class NumberRuns {
   public:
    void insert(unsigned long number);  // number not in use
    void erase(unsigned long number);   // number in use
    bool empty() const { return runs.empty(); }
    // The smallest number >= from that is not in use.
    unsigned long nextFree(unsigned long from) const;

   private:
    std::map<unsigned long, unsigned long> runs;
  };
  // The models walked at one use: every name with its count, and the largest id.
  struct Walked {
    std::unordered_map<std::string, int> names;
    int32_t largestId = 0;
  };
  // One indexed model: what each of its elements carries (the model's own fields under the
  // model's address).
  using ModelIndex = std::unordered_map<const google::protobuf::Message*, Identities>;

  const Plan& planOf(const google::protobuf::Descriptor* type);
  bool mayCarry(const google::protobuf::Descriptor* type);
  void collect(const google::protobuf::Message& message, Identities& found);
  void collectOwn(const google::protobuf::Message& message, Identities& found);

  // Indexes the models added since the last use and stops indexing those handed out.
  void sync();
  // sync, then walks the handed-out models.
  Walked walkHandedOut();
  void index(const std::string& name, const google::protobuf::Message& model);
  void count(const Identities& identities, int step);
  void countName(const std::string& name, int step);
  void clear() noexcept;

  int instances(const std::string& name, const Walked& walked) const;
  // name's stem with the smallest free number; `released` (0 for none) counts as free.
  std::string numbered(const std::string& name, const Walked& walked, unsigned long released);

  const DataModelSet& models;
  std::unordered_map<const google::protobuf::Descriptor*, Plan> plans;
  std::unordered_map<const google::protobuf::Descriptor*, bool> carriers;
  std::map<std::string, ModelIndex> indexed;
  std::unordered_map<std::string, int> names;                 // instances of each name
  std::map<int32_t, int> ids;                                 // instances of each id
  std::unordered_map<std::string, NumberRuns> numbersByStem;  // of names "<stem>_<n>"
};

}  // namespace ovix::pb_objects
