#include "ovix/DataInterfaceKey.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace ovixio {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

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

}  // namespace

DataInterfaceKey::DataInterfaceKey(const std::string& text, const Descriptor& rootType)
    : text_(text), rootType_(&rootType) {
  const Descriptor* type = &rootType;
  for (const std::string& stepText : split(text, '/')) {
    steps_.push_back(parseStep(stepText, *type));
    type = steps_.back().field->message_type();
  }
}

DataInterfaceKey::Step DataInterfaceKey::parseStep(const std::string& stepText,
                                                   const Descriptor& type) const {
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
  condition.text = conditionText.substr(equals + 1);
  const Descriptor* current = &type;
  const FieldDescriptor* field = nullptr;
  for (const std::string& name : split(conditionText.substr(0, equals), '.')) {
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
  const std::string& value = condition.text;
  bool valid = true;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
      condition.kind = ValueKind::kSigned;
      std::int32_t number = 0;
      valid = parseInteger(value, number);
      condition.signedValue = number;
      break;
    }
    case FieldDescriptor::CPPTYPE_INT64:
      condition.kind = ValueKind::kSigned;
      valid = parseInteger(value, condition.signedValue);
      break;
    case FieldDescriptor::CPPTYPE_UINT32: {
      condition.kind = ValueKind::kUnsigned;
      std::uint32_t number = 0;
      valid = parseInteger(value, number);
      condition.unsignedValue = number;
      break;
    }
    case FieldDescriptor::CPPTYPE_UINT64:
      condition.kind = ValueKind::kUnsigned;
      valid = parseInteger(value, condition.unsignedValue);
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      condition.kind = ValueKind::kBool;
      valid = value == "true" || value == "false";
      condition.boolValue = value == "true";
      break;
    case FieldDescriptor::CPPTYPE_ENUM: {
      // Enumeration numbers are int32.
      condition.kind = ValueKind::kEnum;
      const auto* byName = field->enum_type()->FindValueByName(value);
      std::int32_t number = 0;
      if (byName != nullptr) {
        condition.signedValue = byName->number();
      } else if (parseInteger(value, number) &&
                 field->enum_type()->FindValueByNumber(number) != nullptr) {
        condition.signedValue = number;
      } else {
        valid = false;
      }
      break;
    }
    case FieldDescriptor::CPPTYPE_STRING:
      condition.kind = ValueKind::kString;
      break;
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

Message* DataInterfaceKey::select(Message& root, Path& path, const Path* hint) const {
  if (hint != nullptr) {
    if (Message* selected = follow(root, *hint)) {
      if (&path != hint) path = *hint;
      return selected;
    }
  }
  path.clear();
  Message* current = &root;
  for (const Step& step : steps_) {
    const Reflection* reflection = current->GetReflection();
    if (step.field->is_repeated()) {
      const int count = reflection->FieldSize(*current, step.field);
      Message* found = nullptr;
      for (int index = 0; index < count && found == nullptr; ++index) {
        Message* element = reflection->MutableRepeatedMessage(current, step.field, index);
        if (holds(step.condition, *element)) {
          found = element;
          path.push_back(PathStep{step.field, index});
        }
      }
      if (found == nullptr) return nullptr;
      current = found;
    } else {
      if (!reflection->HasField(*current, step.field)) return nullptr;
      Message* next = reflection->MutableMessage(current, step.field);
      if (step.hasCondition && !holds(step.condition, *next)) return nullptr;
      path.push_back(PathStep{step.field, -1});
      current = next;
    }
  }
  return current;
}

// The message at the end of `hint` when every step of it still holds, else null. Elements
// before a hint index did not hold when the hint was made and have not changed since, so an
// element at a hint index that holds is still the first one that does.
Message* DataInterfaceKey::follow(Message& root, const Path& hint) const {
  if (hint.size() != steps_.size()) return nullptr;
  Message* current = &root;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const Step& step = steps_[i];
    const Reflection* reflection = current->GetReflection();
    if (hint[i].field != step.field) return nullptr;
    if (step.field->is_repeated()) {
      const int index = hint[i].index;
      if (index < 0 || index >= reflection->FieldSize(*current, step.field)) return nullptr;
      current = reflection->MutableRepeatedMessage(current, step.field, index);
    } else {
      if (!reflection->HasField(*current, step.field)) return nullptr;
      current = reflection->MutableMessage(current, step.field);
    }
    if (step.hasCondition && !holds(step.condition, *current)) return nullptr;
  }
  return current;
}

bool DataInterfaceKey::holds(const Condition& condition, const Message& message) {
  const Message* current = &message;
  for (std::size_t i = 0; i + 1 < condition.path.size(); ++i) {
    const Reflection* reflection = current->GetReflection();
    if (!reflection->HasField(*current, condition.path[i])) return false;
    current = &reflection->GetMessage(*current, condition.path[i]);
  }
  const FieldDescriptor* field = condition.path.back();
  const Reflection* reflection = current->GetReflection();
  if (!reflection->HasField(*current, field)) return false;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return reflection->GetInt32(*current, field) == condition.signedValue;
    case FieldDescriptor::CPPTYPE_INT64:
      return reflection->GetInt64(*current, field) == condition.signedValue;
    case FieldDescriptor::CPPTYPE_UINT32:
      return reflection->GetUInt32(*current, field) == condition.unsignedValue;
    case FieldDescriptor::CPPTYPE_UINT64:
      return reflection->GetUInt64(*current, field) == condition.unsignedValue;
    case FieldDescriptor::CPPTYPE_BOOL:
      return reflection->GetBool(*current, field) == condition.boolValue;
    case FieldDescriptor::CPPTYPE_ENUM:
      return reflection->GetEnumValue(*current, field) == condition.signedValue;
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;  // only used by messages that do not keep the string themselves
      return reflection->GetStringReference(*current, field, &scratch) == condition.text;
    }
    default:
      return false;
  }
}

bool DataInterfaceKey::overlaps(const Path& first, const Path& second) {
  const std::size_t common = std::min(first.size(), second.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!(first[i] == second[i])) return false;
  }
  return true;
}

}  // namespace ovixio
