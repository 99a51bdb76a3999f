#pragma once

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "ovix/ElementIndex.h"

namespace ovixio {

// The key of a data interface: a path from a data object down to the sub-message that the
// interface reads and writes.
//
// Grammar (field names are the schema's, matched exactly):
//   key       = step *( "/" step )
//   step      = field [ ":" condition ]
//   condition = fieldpath "=" value
//   fieldpath = field *( "." field )
//   value     = any text up to the next "/" (may be empty)
//
// Each step enters a message field of the message reached so far:
// - a repeated field needs a condition and selects its first element, in list order, for which
//   the condition holds;
// - a singular field must be set (a key never creates a message); a condition, when given, must
//   hold as well.
// A condition holds when every field of its path is set and the last one equals the value. The
// path runs through singular message fields to a singular scalar field: an integer (the value
// in decimal, within the range of the field's type), a bool ("true" or "false"), an enumeration
// (a value name, or the number of a value within int32) or a string (the exact text).
// Floating-point fields cannot be matched. A value that does not fit its field is refused when
// the key is made.
//
// Examples: "sensorResult:uniqueID=7" selects the element of `sensorResult` whose `uniqueID` is
// 7; "sensor:scannersensor.sensorBase.uniqueID=7/scannersensor" selects the element of `sensor`
// whose nested `uniqueID` is 7, then its `scannersensor`.
class DataInterfaceKey {
 public:
  // One step of a resolved path: the field entered and the element index (-1: singular).
  struct PathStep {
    const google::protobuf::FieldDescriptor* field;
    int index;
    bool operator==(const PathStep& other) const {
      return field == other.field && index == other.index;
    }
  };
  using Path = std::vector<PathStep>;

  // Parses `text` and checks it against messages of type `rootType`. Throws std::runtime_error
  // naming the key and the reason when it does not fit that type.
  DataInterfaceKey(const std::string& text, const google::protobuf::Descriptor& rootType);

  const std::string& getText() const { return text_; }
  const google::protobuf::Descriptor& getRootType() const { return *rootType_; }

  // The list the first step chooses an element of, or null when the first step enters a
  // singular field; and the field path of that step's condition.
  const google::protobuf::FieldDescriptor* getFirstList() const;
  const ElementIndex::FieldPath& getFirstConditionPath() const;

  // The sub-message of `root` that the key selects, or null when it selects nothing. `path`
  // receives the steps to it. `root` must be of the key's root type.
  //
  // `firstList`, when given, is an index of `root`'s getFirstList() by getFirstConditionPath(),
  // up to date with `root`: the first step looks its element up there instead of walking the
  // list. With it, `firstElement`, when given, names an element to try before the lookup (where
  // the first step found its element before) and receives the element found. The answer is the
  // same as without them.
  google::protobuf::Message* select(google::protobuf::Message& root, Path& path,
                                    const ElementIndex* firstList = nullptr,
                                    int* firstElement = nullptr) const;

 private:
  struct Condition {
    ElementIndex::FieldPath path;
    ElementIndex::Value value;
  };
  struct Step {
    const google::protobuf::FieldDescriptor* field = nullptr;
    bool hasCondition = false;
    Condition condition;
  };

  Step parseStep(const std::string& stepText, const google::protobuf::Descriptor& type) const;
  Condition parseCondition(const std::string& conditionText,
                           const google::protobuf::Descriptor& type) const;
  [[noreturn]] void fail(const std::string& reason) const;
  static bool holds(const Condition& condition, const google::protobuf::Message& message);

  const google::protobuf::Descriptor* rootType_;  // with the steps first: what a selection reads
  std::vector<Step> steps_;
  std::string text_;
};

}  // namespace ovixio
