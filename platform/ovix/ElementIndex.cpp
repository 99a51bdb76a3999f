/*
 * Finds the first element of a repeated message field that has a given value at a given path,
 * without walking the list. valueAt() reads an element's value, entries_ and texts_ hold it per
 * element, and elements_ maps each value to the ascending numbers of the elements that have it. An
 * update must take an element out under its old value before storing the new one, or these would
 * disagree.
 */
#include "ovix/ElementIndex.h"

#include <algorithm>
#include <utility>

namespace ovixio {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

ElementIndex::Value number(std::uint64_t bits) { return ElementIndex::Value(bits); }
// Negative numbers wrap modulo 2^64, so -1 from an int32 and from an int64 field both become
// 18446744073709551615.
ElementIndex::Value number(std::int64_t value) {
  return ElementIndex::Value(static_cast<std::uint64_t>(value));
}

}  // namespace

std::optional<ElementIndex::Value> ElementIndex::valueAt(const FieldPath& path,
                                                         const Message& message) {
  const Message* current = &message;
  // Enters every field but the last, so the path must not be empty. GetMessage on an unset field
  // would give the default instance, hence the check before each step.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Reflection* reflection = current->GetReflection();
    if (!reflection->HasField(*current, path[i])) return std::nullopt;
    current = &reflection->GetMessage(*current, path[i]);
  }
  const FieldDescriptor* field = path.back();
  const Reflection* reflection = current->GetReflection();
  // A field without presence tracking counts as unset while it has its default, so an element with
  // 0 there gets no value.
  if (!reflection->HasField(*current, field)) return std::nullopt;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return number(std::int64_t{reflection->GetInt32(*current, field)});
    case FieldDescriptor::CPPTYPE_INT64:
      return number(std::int64_t{reflection->GetInt64(*current, field)});
    case FieldDescriptor::CPPTYPE_UINT32:
      return number(std::uint64_t{reflection->GetUInt32(*current, field)});
    case FieldDescriptor::CPPTYPE_UINT64:
      return number(std::uint64_t{reflection->GetUInt64(*current, field)});
    case FieldDescriptor::CPPTYPE_BOOL:
      return number(std::uint64_t{reflection->GetBool(*current, field) ? 1u : 0u});
    case FieldDescriptor::CPPTYPE_ENUM:
      return number(std::int64_t{reflection->GetEnumValue(*current, field)});
    case FieldDescriptor::CPPTYPE_STRING:
      return Value(reflection->GetString(*current, field));
    default:
      return std::nullopt;  // not a field a path ends on
  }
}

// The text_ initializer reads path_, since the parameter has been moved from by then; path_ must
// therefore be declared before text_.
ElementIndex::ElementIndex(const Message& owner, const FieldDescriptor& list, FieldPath path)
    : list_(&list),
      path_(std::move(path)),
      text_(path_.back()->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
  const Reflection* reflection = owner.GetReflection();
  const auto count = static_cast<std::size_t>(reflection->FieldSize(owner, list_));
  entries_.resize(count);
  if (text_) texts_.resize(count);
  for (int element = 0; element < static_cast<int>(count); ++element) {
    store(element, valueAt(path_, reflection->GetRepeatedMessage(owner, list_, element)));
    insert(element);
  }
}

int ElementIndex::first(const Value& value) const {
  // The lists are ascending, so the front is the first match. They are never empty, because
  // erase() removes a value along with its last element.
  const auto found = elements_.find(value);
  return found == elements_.end() ? -1 : found->second.front();
}

bool ElementIndex::isFirst(int element, const Value& value) const {
  // Callers may pass a remembered element, so -1 or a number past the end is simply not a match.
  if (element < 0 || static_cast<std::size_t>(element) >= entries_.size()) return false;
  const auto at = static_cast<std::size_t>(element);
  return entries_[at].first && holds(at, value);
}

void ElementIndex::update(const Message& owner, int element) {
  std::optional<Value> value =
      valueAt(path_, owner.GetReflection()->GetRepeatedMessage(owner, list_, element));
  const auto at = static_cast<std::size_t>(element);
  // Stops when nothing changed: same value as before, or unset before and after. `set` must be
  // checked too, because store() leaves the old number or text behind when a value goes away.
  if (value ? entries_[at].set && holds(at, *value) : !entries_[at].set) return;
  // erase() finds the element by its stored value, so it has to run before store() overwrites
  // that.
  erase(element);
  store(element, std::move(value));
  insert(element);
}

bool ElementIndex::holds(std::size_t element, const Value& value) const {
  // A value of the other kind never matches: a number against a text index gives false, and so
  // does the reverse.
  if (const auto* number = std::get_if<std::uint64_t>(&value)) {
    return !text_ && entries_[element].number == *number;
  }
  return text_ && texts_[element] == std::get<std::string>(value);
}

std::optional<ElementIndex::Value> ElementIndex::valueOf(int element) const {
  const auto at = static_cast<std::size_t>(element);
  if (!entries_[at].set) return std::nullopt;
  return text_ ? Value(texts_[at]) : Value(entries_[at].number);
}

void ElementIndex::store(int element, std::optional<Value> value) {
  const auto at = static_cast<std::size_t>(element);
  entries_[at].set = value.has_value();
  if (!value) return;
  if (text_) {
    texts_[at] = std::get<std::string>(std::move(*value));
  } else {
    entries_[at].number = std::get<std::uint64_t>(*value);
  }
}

void ElementIndex::insert(int element) {
  Entry& entry = entries_[static_cast<std::size_t>(element)];
  const std::optional<Value> value = valueOf(element);
  if (!value) return;
  std::vector<int>& elements = elements_[*value];
  const auto at = std::lower_bound(elements.begin(), elements.end(), element);
  // Moves the `first` mark when the new element goes to the front. Adding 1 to {2, 5} unmarks 2
  // and marks 1; adding 7 changes no mark. An empty list also gets here, with no previous front to
  // unmark.
  if (at == elements.begin()) {
    if (!elements.empty()) entries_[static_cast<std::size_t>(elements.front())].first = false;
    entry.first = true;
  }
  elements.insert(at, element);
}

void ElementIndex::erase(int element) {
  Entry& entry = entries_[static_cast<std::size_t>(element)];
  const std::optional<Value> value = valueOf(element);
  if (!value) return;
  const auto found = elements_.find(*value);
  std::vector<int>& elements = found->second;
  // The element is known to be in the list, so lower_bound lands exactly on it.
  elements.erase(std::lower_bound(elements.begin(), elements.end(), element));
  entry.first = false;
  if (elements.empty()) {
    elements_.erase(found);
  } else {
    // Taking 1 out of {1, 2, 5} makes 2 the first; taking out 5 just marks 1 again.
    entries_[static_cast<std::size_t>(elements.front())].first = true;
  }
}

}  // namespace ovixio
