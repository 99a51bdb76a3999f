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
  // An element's value, small so that a look at one element costs one line of the cache: a
  // number in `number`, a string in texts_.
  struct Entry {
    std::uint64_t number = 0;
    bool set = false;    // the element has a value
    bool first = false;  // and no element before it has the same
  };

  bool holds(std::size_t element, const Value& value) const;  // the element has `value`
  std::optional<Value> valueOf(int element) const;
  void store(int element, std::optional<Value> value);
  void insert(int element);
  void erase(int element);

  const google::protobuf::FieldDescriptor* list_;
  FieldPath path_;
  bool text_;                                             // the path ends on a string field
  std::vector<Entry> entries_;                            // by element
  std::vector<std::string> texts_;                        // by element, when `text_`
  std::unordered_map<Value, std::vector<int>> elements_;  // ascending, per value
};

}  // namespace ovixio
