#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace ovixio {

// Which elements of one list (a repeated message field of a message) have which value at the end
// of one field path, so that the first element in list order with a given value costs a lookup
// instead of a walk of the list.
//
// The index follows no change by itself: when an element may have changed, its owner calls
// update for it; when the list itself changed (elements added, removed or moved), the owner
// makes a new index.
class ElementIndex {
 public:
  // Fields from an element down to a scalar field: singular message fields, then one singular
  // field that is neither a message nor floating-point.
  using FieldPath = std::vector<const google::protobuf::FieldDescriptor*>;
  // A scalar value: a number as its 64 bits (signed and enumeration numbers converted to
  // unsigned, a bool as 0 or 1), or a string's text. Values of one field compare as the field's
  // own values do.
  using Value = std::variant<std::uint64_t, std::string>;

  // The value at the end of `path` in `message`; none when a field on the path is not set.
  static std::optional<Value> valueAt(const FieldPath& path,
                                      const google::protobuf::Message& message);

  // Indexes the elements of `owner`'s repeated message field `list` by their value at `path`.
  ElementIndex(const google::protobuf::Message& owner,
               const google::protobuf::FieldDescriptor& list, FieldPath path);

  const google::protobuf::FieldDescriptor& getList() const { return *list_; }
  const FieldPath& getPath() const { return path_; }

  // The first element, in list order, whose value is `value`; -1 when none has it.
  int first(const Value& value) const;
  // Whether `element` is that first element: a look at the element alone, for a caller that
  // remembers where it found a value before.
  bool isFirst(int element, const Value& value) const;
  // Reads the value of element `element` of `owner`'s list again.
  void update(const google::protobuf::Message& owner, int element);

 private:
  void insert(int element);
  void erase(int element);

  struct Entry {
    std::optional<Value> value;
    bool first = false;  // no element before it has its value
  };

  const google::protobuf::FieldDescriptor* list_;
  FieldPath path_;
  std::vector<Entry> entries_;                            // by element
  std::unordered_map<Value, std::vector<int>> elements_;  // ascending, per value
};

}  // namespace ovixio
