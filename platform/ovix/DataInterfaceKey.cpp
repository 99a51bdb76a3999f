/*
 * Parses a key text into steps through protobuf message types and follows those steps through a
 * message to one submessage. The constructor checks each part against the descriptors, so select
 * meets only known message fields and conditions already converted to the field's type. Conditions
 * compare in the value form ElementIndex uses, which lets an index stand in for the search of the
 * first list.
 */
#include "ovix/DataInterfaceKey.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace ovixio {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

// Gives at least one part, even for an empty text, and keeps empty parts: a//b becomes a, an empty
// part and b. So steps_ is never empty after construction, and the calls of front below rely on
// that.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type begin = 0;
  while (true) {
    const std::string::size_type end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

template <class Integer>
bool parseInteger(const std::string& text, Integer& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end && !text.empty();
}

// Reads `text` as a `Field` number into `value`, as ElementIndex holds a value of that field:
// widened to `Wide`, then its 64 bits.
template <class Field, class Wide>
bool parseNumber(const std::string& text, ElementIndex::Value& value) {
  Field number = 0;
  const bool valid = parseInteger(text, number);
  // Widening first keeps the sign: an int32 of -1 becomes an int64 of -1 and then a word with all
  // 64 bits set, while a uint32 of 4294967295 keeps its upper half zero.
  value = static_cast<std::uint64_t>(Wide{number});
  return valid;
}

}  // namespace

DataInterfaceKey::DataInterfaceKey(const std::string& text, const Descriptor& rootType)
    : rootType_(&rootType), text_(text) {
  const Descriptor* type = &rootType;
  for (const std::string& stepText : split(text, '/')) {
    steps_.push_back(parseStep(stepText, *type));
    // Cannot be null, as parseStep refuses a field that is not a message.
    type = steps_.back().field->message_type();
  }
}

DataInterfaceKey::Step DataInterfaceKey::parseStep(const std::string& stepText,
                                                   const Descriptor& type) const {
  // Only the first colon separates, so a condition value may hold more colons; it cannot hold a
  // slash, where the constructor has already split the key.
  const std::string::size_type colon = stepText.find(':');
  const std::string fieldName = stepText.substr(0, colon);
  Step step;
  step.field = type.FindFieldByName(fieldName);
  if (step.field == nullptr) {
    fail("'" + type.full_name() + "' has no field '" + fieldName + "'");
  }
  if (step.field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    fail("field '" + fieldName + "' is not a message field");
  }
  // A singular field may have a condition too; select then uses it as a test on that one message.
  step.hasCondition = colon != std::string::npos;
  if (step.hasCondition) {
    step.condition = parseCondition(stepText.substr(colon + 1), *step.field->message_type());
  } else if (step.field->is_repeated()) {
    fail("repeated field '" + fieldName + "' needs a condition that selects an element");
  }
  return step;
}

DataInterfaceKey::Condition DataInterfaceKey::parseCondition(const std::string& conditionText,
                                                             const Descriptor& type) const {
  const std::string::size_type equals = conditionText.find('=');
  if (equals == std::string::npos) fail("condition '" + conditionText + "' has no '='");

  Condition condition;
  const Descriptor* current = &type;
  const FieldDescriptor* field = nullptr;
  for (const std::string& name : split(conditionText.substr(0, equals), '.')) {
    // The descriptor is null once the path has reached a scalar, so a further name has nothing to
    // be looked up in.
    if (current == nullptr) fail("condition path goes past the scalar field before '" + name + "'");
    field = current->FindFieldByName(name);
    if (field == nullptr) fail("'" + current->full_name() + "' has no field '" + name + "'");
    if (field->is_repeated()) fail("condition field '" + name + "' is repeated");
    condition.path.push_back(field);
    current = field->message_type();
  }
  if (current != nullptr) fail("condition field '" + field->name() + "' is not a scalar field");

  // Every number is read in the field's own type, so a value that does not fit it is refused
  // here rather than selecting nothing at the first read.
  const std::string value = conditionText.substr(equals + 1);
  bool valid = true;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      valid = parseNumber<std::int32_t, std::int64_t>(value, condition.value);
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      valid = parseNumber<std::int64_t, std::int64_t>(value, condition.value);
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      valid = parseNumber<std::uint32_t, std::uint64_t>(value, condition.value);
      break;
    case FieldDescriptor::CPPTYPE_UINT64:
      valid = parseNumber<std::uint64_t, std::uint64_t>(value, condition.value);
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      valid = value == "true" || value == "false";
      condition.value = std::uint64_t{value == "true" ? 1u : 0u};
      break;
    case FieldDescriptor::CPPTYPE_ENUM: {
      // Enumeration numbers are int32.
      const auto* byName = field->enum_type()->FindValueByName(value);
      std::int32_t number = 0;
      // A name wins over a number; a number counts only when the enumeration defines it.
      if (byName != nullptr) {
        number = byName->number();
      } else if (!parseInteger(value, number) ||
                 field->enum_type()->FindValueByNumber(number) == nullptr) {
        valid = false;
      }
      condition.value = static_cast<std::uint64_t>(std::int64_t{number});
      break;
    }
    case FieldDescriptor::CPPTYPE_STRING:
      condition.value = value;
      break;
    // Only float and double get here, since message fields were refused above.
    default:
      fail("condition field '" + field->name() + "' is a floating-point field");
  }
  if (!valid) fail("'" + value + "' is not a value of field '" + field->name() + "'");
  return condition;
}

void DataInterfaceKey::fail(const std::string& reason) const {
  throw std::runtime_error("Invalid data-interface key '" + text_ + "' for '" +
                           rootType_->full_name() + "': " + reason);
}

const FieldDescriptor* DataInterfaceKey::getFirstList() const {
  const FieldDescriptor* field = steps_.front().field;
  return field->is_repeated() ? field : nullptr;
}

const ElementIndex::FieldPath& DataInterfaceKey::getFirstConditionPath() const {
  return steps_.front().condition.path;
}

// Walks the steps from root and records each field and element index in path. Null means a step
// found no matching message; path then holds the steps before it.
Message* DataInterfaceKey::select(Message& root, Path& path, const ElementIndex* firstList,
                                  int* firstElement) const {
  path.clear();
  Message* current = &root;
  for (const Step& step : steps_) {
    const Reflection* reflection = current->GetReflection();
    if (step.field->is_repeated()) {
      int found = -1;
      // The index covers only the first step's list, whose elements hang directly on the root;
      // deeper lists are searched one by one.
      if (firstList != nullptr && &step == &steps_.front()) {
        assert(&firstList->getList() == step.field && firstList->getPath() == step.condition.path);
        // Tries the caller's element before a lookup; a lookup result is written back, a negative
        // one included, for use in the next call.
        if (firstElement != nullptr && firstList->isFirst(*firstElement, step.condition.value)) {
          found = *firstElement;
        } else {
          found = firstList->first(step.condition.value);
          if (firstElement != nullptr) *firstElement = found;
        }
      } else {
        const int count = reflection->FieldSize(*current, step.field);
        // Stops at the first element that holds, so among duplicates the lowest index wins.
        for (int index = 0; index < count && found < 0; ++index) {
          if (holds(step.condition, reflection->GetRepeatedMessage(*current, step.field, index))) {
            found = index;
          }
        }
      }
      if (found < 0) return nullptr;
      current = reflection->MutableRepeatedMessage(current, step.field, found);
      assert(holds(step.condition, *current));
      path.push_back(PathStep{step.field, found});
    } else {
      // MutableMessage would create an absent submessage, so presence is tested first and
      // selecting adds nothing to the message.
      if (!reflection->HasField(*current, step.field)) return nullptr;
      Message* next = reflection->MutableMessage(current, step.field);
      if (step.hasCondition && !holds(step.condition, *next)) return nullptr;
      // The index -1 marks a field that is not repeated.
      path.push_back(PathStep{step.field, -1});
      current = next;
    }
  }
  return current;
}

bool DataInterfaceKey::holds(const Condition& condition, const Message& message) {
  return ElementIndex::valueAt(condition.path, message) == condition.value;
}

}  // namespace ovixio
