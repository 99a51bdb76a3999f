/*
 * Reads beam counts from a wrapped protobuf message by reflection, without a generated sensor
 * class. The exported functions each pass a field name to readBeamCount, which takes the message
 * from the handle, has scannerSettingsOf locate the settings in it, and then stores the field's
 * value.
 */
#include "host/ScannerSensorFunctions.h"

#include <google/protobuf/descriptor.h>

#include <stdexcept>
#include <string>

#include "objectmodel/ObjectMessageBase.h"
#include "objectmodel/ObjectReference.h"
#include "ovix/ErrorCodes.h"

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

constexpr const char* kScannerSensorType = "pb.ScannerSensor";

const Message& scannerSettingsOf(const Message& message) {
  const auto* descriptor = message.GetDescriptor();
  if (descriptor->full_name() == kScannerSensorType) return message;
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FieldDescriptor* field = descriptor->field(i);
    // Looks at direct fields only, in declaration order; settings nested deeper are not found.
    // Repeated fields are skipped because GetMessage works on singular ones.
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !field->is_repeated() &&
        field->message_type()->full_name() == kScannerSensorType) {
      // For an unset field protobuf returns the default instance, so the reference is valid either
      // way.
      return message.GetReflection()->GetMessage(message, field);
    }
  }
  throw std::runtime_error("Message '" + descriptor->full_name() + "' has no scanner settings");
}

int32_t readBeamCount(velorin_object_t* object, int32_t* count, const char* fieldName) {
  return ovix::exceptionToErrorCode([&] {
    using ovix::pb_objects::ObjectMessageBase;
    const auto& wrapper = ovix::pb_objects::requireHandle(object).getObjectAs<ObjectMessageBase>();
    const Message& settings = scannerSettingsOf(wrapper.getMessage());
    // fieldName must exactly match a singular int32 field of the settings: the lookup gives null
    // for an unknown name, and GetInt32 accepts no other type.
    const FieldDescriptor* field = settings.GetDescriptor()->FindFieldByName(fieldName);
    const int32_t value = settings.GetReflection()->GetInt32(settings, field);
    ovix::pb_objects::requireOut(count, "count") = value;
  });
}

}  // namespace

extern "C" {

int32_t velorin_scannersensor_get_horizontal_beam_count(velorin_object_t* object, int32_t* count) {
  return readBeamCount(object, count, "beamCountHorizontal");
}

int32_t velorin_scannersensor_get_vertical_beam_count(velorin_object_t* object, int32_t* count) {
  return readBeamCount(object, count, "beamCountVertical");
}

}  // extern "C"
