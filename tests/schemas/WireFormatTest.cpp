/*
 * Checks how the generated messages behave when read, serialized, parsed, merged and copied,
 * mostly down to the exact bytes. Table-driven tests create messages by type name through
 * newMessage and inspect them by reflection, so one loop covers many types. The hex helpers turn
 * readable rows into wire bytes and back, while valueText and setOtherValue read and change a
 * field whatever its C++ type. Two themes recur: presence is separate from value, and input the
 * schema does not know is kept.
 */
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "annotationmodel.pb.h"
#include "common.pb.h"
#include "lidar.pb.h"
#include "scannersensor.pb.h"
#include "sensorcommon.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::Reflection;

// Gives an empty message that the caller owns, or null for a name the generated pool does not
// know. Nested types need the dotted form, such as pb.ScannerSensor.BeamInfo. The prototype stays
// with the factory and only serves to create the new instance.
std::unique_ptr<Message> newMessage(const std::string& fullName) {
  const Descriptor* type = DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
  if (type == nullptr) return nullptr;
  return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(type)->New());
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: as a negative char, byte 0xff would shift to a negative index,
  // whereas here it gives 15 twice and so "ff".
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 0xF];
  }
  return hex;
}

// Bytes from hex digits; blanks between bytes are for reading only.
std::string fromHex(const std::string& hex) {
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  std::string bytes;
  // Digits are taken in pairs after the blanks are gone, so "0803 120161" becomes five bytes
  // wherever the blanks stood. The bound i + 1 keeps a lone last digit from being read as a byte.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The field's current value as text: numbers in their shortest form, enums by name.
std::string valueText(const Message& message, const FieldDescriptor* field) {
  const Reflection* reflection = message.GetReflection();
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(reflection->GetInt32(message, field));
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      std::ostringstream text;
      // Default stream formatting drops trailing zeros, so 1.0 reads "1"; std::to_string would
      // give "1.000000" and match no row.
      text << reflection->GetDouble(message, field);
      return text.str();
    }
    case FieldDescriptor::CPPTYPE_BOOL:
      return reflection->GetBool(message, field) ? "true" : "false";
    case FieldDescriptor::CPPTYPE_ENUM:
      return reflection->GetEnum(message, field)->name();
    default:
      // A field type without a case yields a text that equals no expected value, so a new row of
      // such a type fails visibly.
      return "<unsupported>";
  }
}

// Gives the field a value other than its default, so that Clear has work to do.
void setOtherValue(Message& message, const FieldDescriptor* field) {
  // The fixed numbers must differ from the defaults in the table of the test below, which asserts
  // this for each row. A new row whose int32 default is 7 or whose double default is 5 would need
  // another value here.
  const Reflection* reflection = message.GetReflection();
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      reflection->SetInt32(&message, field, 7);
      break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      reflection->SetDouble(&message, field, 5.0);
      break;
    case FieldDescriptor::CPPTYPE_BOOL:
      // Inverting the declared default works for fields that default to true as well as to false.
      reflection->SetBool(&message, field, !field->default_value_bool());
      break;
    case FieldDescriptor::CPPTYPE_ENUM:
      // value(1) is the second declared entry by position, not the entry numbered 1, so the
      // enumeration needs at least two entries.
      reflection->SetEnum(&message, field, field->enum_type()->value(1));
      break;
    default:
      break;
  }
}

TEST(WireFormat, UnsetFieldsReadTheirDeclaredDefaultsAlsoAfterClear) {
  const struct {
    const char* type;
    const char* field;
    const char* expected;
  } rows[] = {
      {"pb.Color", "a", "255"},
      {"pb.Color", "r", "0"},
      {"pb.Colord", "a", "1"},
      {"pb.Font", "size", "20"},
      {"pb.GPSAngle", "heading", "N"},
      {"pb.Image", "pixelFormat", "pfRGB24"},
      {"pb.LaneMarkerData", "laneLinetype", "LaneLine"},
      {"pb.File", "fileLocationType", "Unknown"},
      {"pb.SensorAssignment", "gpuId", "-1"},
      {"pb.SensorAssignment", "enableOpenCL", "false"},
      {"pb.DriftInfo", "type", "driftTypeNone"},
      {"pb.PointAnnotation", "size", "5"},
      {"pb.PointAnnotation", "visible", "true"},
      {"pb.PolylineAnnotation", "lineWidth", "3"},
      {"pb.PolylineAnnotation", "visible", "true"},
      {"pb.BoundingBoxAnnotation", "lineWidth", "3"},
      {"pb.BoundingBoxAnnotation", "visible", "true"},
      {"pb.TextLabelAnnotation", "visible", "true"},
      {"pb.AnnotationModel", "referenceSpace", "World"},
      {"pb.AnnotationModel", "visible", "true"},
      {"pb.ScannerSensor", "scanPattern", "scanPatternUnknown"},
      {"pb.ScannerSensor", "scanManner", "scanMannerBeamWise"},
      {"pb.ScannerSensor", "scanDirection", "scanDirectionHorizontal"},
      {"pb.ScannerSensor.BeamInfo", "uniqueID", "-1"},
      {"pb.ScannerSensor.BeamInfo", "beamID", "-1"},
      {"pb.ScannerSensor.BeamInfo", "filterBeamID", "-1"},
      {"pb.ScannerSensor.BeamInfo", "type", "beamTypeUnknown"},
      {"pb.ScannerSensor.NoiseInfo", "type", "noiseTypeAdditive"},
      {"pb.ObjectResult", "returnFlux", "-999"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + "." + row.field);
    auto message = newMessage(row.type);
    ASSERT_NE(message, nullptr);
    const FieldDescriptor* field = message->GetDescriptor()->FindFieldByName(row.field);
    ASSERT_NE(field, nullptr);
    // An unset field reads its default without counting as present, and it adds nothing to the
    // serialized size.
    EXPECT_FALSE(message->GetReflection()->HasField(*message, field));
    EXPECT_EQ(valueText(*message, field), row.expected);
    EXPECT_EQ(message->ByteSizeLong(), 0u);

    setOtherValue(*message, field);
    // Proves that the setter changed the field. Otherwise the checks after Clear would pass even
    // if Clear did nothing.
    ASSERT_NE(valueText(*message, field), row.expected);
    message->Clear();
    EXPECT_FALSE(message->GetReflection()->HasField(*message, field));
    // Clear has to bring back the declared default and not zero: alpha of pb.Color goes from 7
    // back to 255.
    EXPECT_EQ(valueText(*message, field), row.expected);
  }
}

TEST(WireFormat, SerializesSetFieldsInFieldNumberOrder) {
  const struct {
    const char* name;
    // Each row builds its own message in a lambda that runs inside the loop, after the row's name
    // is on the trace.
    std::function<std::string()> serialize;
    const char* expectedHex;
  } rows[] = {
      {"alpha set to its default is still written",
       [] {
         // The key 20 is field 4 shifted left by three with wire type 0, and 255 takes two varint
         // bytes, ff 01. Presence decides what is written, so equality with the default does not
         // suppress the field.
         pb::Color color;
         color.set_a(255);
         return color.SerializeAsString();
       },
       "20ff01"},
      {"a position made present by the mutable accessor",
       [] {
         // Calling the accessor is enough to mark the sub-message present, so it is written as a
         // key and a length of zero.
         pb::Pose pose;
         pose.mutable_position();
         return pose.SerializeAsString();
       },
       "0a00"},
      {"a double is eight bytes little-endian",
       [] {
         pb::Vector3d vector;
         vector.set_z(1.0);
         return vector.SerializeAsString();
       },
       "19000000000000f03f"},
      {"a negative int32 takes a ten-byte varint",
       [] {
         // A negative int32 is sign-extended to 64 bits before encoding, and 64 bits in groups of
         // seven need ten bytes.
         pb::Vector3i vector;
         vector.set_x(-1);
         return vector.SerializeAsString();
       },
       "08ffffffffffffffffff01"},
      {"gpuId -1 once set",
       [] {
         pb::SensorAssignment assignment;
         assignment.set_gpuid(-1);
         return assignment.SerializeAsString();
       },
       "18ffffffffffffffffff01"},
      {"beam unique id -1 once set",
       [] {
         pb::ScannerSensor_BeamInfo beam;
         beam.set_uniqueid(-1);
         return beam.SerializeAsString();
       },
       "08ffffffffffffffffff01"},
      {"negative target type id: eleven bytes with its key",
       [] {
         pb::TargetReflectionProperty property;
         property.set_targettypeid(-2);
         return property.SerializeAsString();
       },
       "18feffffffffffffffff01"},
      {"annotation model with only its unique id",
       [] {
         pb::AnnotationModel model;
         model.set_uniqueid(7);
         return model.SerializeAsString();
       },
       "0807"},
      {"field numbers from 16 up take a two-byte key",
       [] {
         // The key is 37 << 3 = 296, which exceeds the 127 that fit into one varint byte and
         // becomes a8 02.
         pb::ScannerSensor sensor;
         sensor.set_overridebeams(true);
         return sensor.SerializeAsString();
       },
       "a80201"},
      {"field 10 before field 20",
       [] {
         pb::File file;
         // The path is set first but has the higher number, so its bytes a2 01 01 61 come after 50
         // 03 of the location type.
         file.set_relativepath("a");
         file.set_filelocationtype(pb::File::Experiment);
         return file.SerializeAsString();
       },
       "5003a2010161"},
      {"sensor base fields set in reverse order",
       [] {
         // The setters run from field 13 down to field 1, yet the output ascends from 08 04 to 68
         // 01. The two untouched sub-messages appear as 2a 00 and 4a 00.
         pb::SensorBase base;
         base.set_annotate(true);
         base.set_attachmentpointid(2);
         base.mutable_beamcolor();
         base.set_visualize(true);
         base.mutable_relativepose();
         base.set_description("d");
         base.set_name("n");
         base.set_worldobjectid(5);
         base.set_uniqueid(4);
         return base.SerializeAsString();
       },
       "080410051a016e2201642a0040014a0060026801"},
      {"repeated entries one tag each, in list order",
       [] {
         pb::ScannerSensorResult result;
         // Each entry repeats the key 1a and its own length, here 02 for the two bytes of beamId.
         result.add_beamresult()->set_beamid(1);
         result.add_beamresult()->set_beamid(2);
         return result.SerializeAsString();
       },
       "1a0208011a020802"},
      {"an empty lidar model", [] { return pb::LidarModel().SerializeAsString(); }, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Comparing hex instead of raw strings keeps a failure message readable.
    EXPECT_EQ(toHex(row.serialize()), row.expectedHex);
  }
}

// A number its enumeration does not declare leaves the field unset and is
// kept as an unknown varint of the same field number, written back as it came.
TEST(WireFormat, UndeclaredEnumNumberIsKeptAsUnknownField) {
  const struct {
    const char* type;
    int fieldNumber;
    int64_t value;
  } rows[] = {
      {"pb.Image", 1, 9},
      {"pb.GPSAngle", 4, 0},
      {"pb.GPSAngle", 4, 5},
      {"pb.LaneMarkerData", 6, 0},
      {"pb.LaneMarkerData", 6, 4},
      {"pb.File", 10, 4},
      {"pb.File", 10, -1},
      {"pb.DriftInfo", 1, 0},
      {"pb.DriftInfo", 1, 4},
      {"pb.AnnotationModel", 3, 0},
      {"pb.AnnotationModel", 3, 4},
      {"pb.ScannerSensor", 19, 7},
      {"pb.ScannerSensor", 44, 3},
      {"pb.ScannerSensor.NoiseInfo", 1, 3},
      {"pb.ScannerSensor.BeamInfo", 6, 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " field " + std::to_string(row.fieldNumber) + " = " +
                 std::to_string(row.value));
    auto message = newMessage(row.type);
    ASSERT_NE(message, nullptr);
    std::string bytes;
    {
      // The block ends before bytes is used because the streams write through a buffer, and their
      // destructors flush it and trim the string to the length really written.
      google::protobuf::io::StringOutputStream raw(&bytes);
      google::protobuf::io::CodedOutputStream out(&raw);
      // The wire type of a varint is 0, so the shifted number is already the whole tag: field 19
      // gives 152.
      out.WriteTag(static_cast<uint32_t>(row.fieldNumber) << 3);
      // The cast turns -1 into 64 set bits, the same ten-byte form that a negative enum number has
      // on the wire.
      out.WriteVarint64(static_cast<uint64_t>(row.value));
    }
    // An undeclared number is not a parse error; the message is accepted and the value set aside.
    ASSERT_TRUE(message->ParseFromString(bytes));

    const FieldDescriptor* field = message->GetDescriptor()->FindFieldByNumber(row.fieldNumber);
    ASSERT_NE(field, nullptr);
    const Reflection* reflection = message->GetReflection();
    EXPECT_FALSE(reflection->HasField(*message, field));
    // With the field unset, the getter falls back to the declared default and does not reveal the
    // number received.
    EXPECT_EQ(reflection->GetEnum(*message, field), field->default_value_enum());

    const auto& unknown = reflection->GetUnknownFields(*message);
    ASSERT_EQ(unknown.field_count(), 1);
    EXPECT_EQ(unknown.field(0).number(), row.fieldNumber);
    EXPECT_EQ(unknown.field(0).type(), google::protobuf::UnknownField::TYPE_VARINT);
    EXPECT_EQ(static_cast<int64_t>(unknown.field(0).varint()), row.value);
    EXPECT_EQ(message->SerializeAsString(), bytes);
  }
}

// Fields of numbers the schema does not assign (or with a wire type that
// does not match) survive a parse and are written behind the known fields.
TEST(WireFormat, UnknownFieldsAreKeptAndWrittenBehindKnownFields) {
  const struct {
    const char* type;
    const char* inputHex;
    const char* outputHex;
  } rows[] = {
      {"pb.ObjectTreeInfo", "0803 120161", "120161 0803"},
      {"pb.SensorBase", "3001 3801 0802", "0802 3001 3801"},
      {"pb.ScannerSensor", "1005 7003", "7003 1005"},
      {"pb.SensorDetectable", "1001 0807", "0807 1001"},
      {"pb.BeamResult", "2801 0803", "0803 2801"},
      {"pb.LidarModel", "4a0100 0a00", "0a00 4a0100"},
      {"pb.SensorBase", "0a0100", "0a0100"},  // uniqueID with a length-delimited wire type
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.inputHex);
    auto message = newMessage(row.type);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->ParseFromString(fromHex(row.inputHex)));
    // Makes sure the row really exercises unknown fields; if the schema later assigned the number,
    // this check would fail.
    EXPECT_GT(message->GetReflection()->GetUnknownFields(*message).field_count(), 0);
    // The expected text passes through fromHex and toHex to lose its blanks and take the same form
    // as the actual bytes.
    EXPECT_EQ(toHex(message->SerializeAsString()), toHex(fromHex(row.outputHex)));
  }
}

TEST(WireFormat, MergeAppendsRepeatedAndMergesSubMessages) {
  pb::BeamResult target;
  target.add_objectresult()->set_numericalid(1);
  target.add_objectresult()->set_numericalid(2);
  pb::BeamResult source;
  // The source ids continue those of the target, so the merged list must read 1 to 5: existing
  // entries first, then the appended ones in order.
  for (int id = 3; id <= 5; ++id) source.add_objectresult()->set_numericalid(id);
  target.MergeFrom(source);
  ASSERT_EQ(target.objectresult_size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(target.objectresult(i).numericalid(), i + 1);

  pb::Pose pose;
  pose.mutable_position()->set_x(1.5);
  pb::Pose orientationOnly;
  orientationOnly.mutable_orientation()->set_yaw(0.25);
  pose.MergeFrom(orientationOnly);
  EXPECT_EQ(pose.position().x(), 1.5);
  EXPECT_EQ(pose.orientation().yaw(), 0.25);
  // Merging carries over only what the source has set, so roll stays unset although its
  // sub-message was created by the merge.
  EXPECT_FALSE(pose.orientation().has_roll());

  pb::LidarModel model;
  model.add_sensor()->set_atmospherictransmittanceperc(1);
  model.mutable_sensormodelbase()->set_nearclippingdistance(2.0);
  pb::LidarModel more;
  more.add_sensor()->set_atmospherictransmittanceperc(2);
  more.add_object()->set_objectuniqueid(9);
  more.add_targetreflectionproperties()->set_targettypeid(4);
  more.mutable_sensormodelbase()->set_farclippingdistance(300.0);
  // Both models hold one sensor, and the result has two, since repeated entries are appended and
  // not matched up. The singular sensorModelBase is merged field by field instead, which is why
  // the near distance of one and the far distance of the other both survive.
  model.MergeFrom(more);
  ASSERT_EQ(model.sensor_size(), 2);
  EXPECT_EQ(model.sensor(0).atmospherictransmittanceperc(), 1);
  EXPECT_EQ(model.sensor(1).atmospherictransmittanceperc(), 2);
  EXPECT_EQ(model.object_size(), 1);
  EXPECT_EQ(model.targetreflectionproperties_size(), 1);
  EXPECT_EQ(model.sensormodelbase().nearclippingdistance(), 2.0);
  EXPECT_EQ(model.sensormodelbase().farclippingdistance(), 300.0);
}

TEST(WireFormat, MergeFromAnotherClassOfTheSameTypeGoesThroughReflection) {
  // The factory owns the prototype and type data behind the dynamic message, so it must outlive
  // it. Being declared first, it is destroyed last.
  google::protobuf::DynamicMessageFactory factory;
  std::unique_ptr<Message> dynamicPose(factory.GetPrototype(pb::Pose::descriptor())->New());
  // A dynamic message has no typed accessors, so its fields are reached through descriptors. They
  // come from pb::Pose itself, because MergeFrom requires both sides to share one descriptor.
  Message* position = dynamicPose->GetReflection()->MutableMessage(
      dynamicPose.get(), pb::Pose::descriptor()->FindFieldByName("position"));
  position->GetReflection()->SetDouble(position, pb::Vector3d::descriptor()->FindFieldByName("z"),
                                       4.0);

  pb::Pose pose;
  pose.mutable_orientation()->set_roll(1.0);
  pose.MergeFrom(*dynamicPose);
  EXPECT_EQ(pose.position().z(), 4.0);
  // Presence crosses the class boundary along with the value: z arrives as set, x stays unset, and
  // the roll already in the target remains.
  EXPECT_TRUE(pose.position().has_z());
  EXPECT_FALSE(pose.position().has_x());
  EXPECT_EQ(pose.orientation().roll(), 1.0);
}

TEST(WireFormat, CopyKeepsPresenceAndUnknownFields) {
  pb::SensorAssignment assignment;
  assignment.set_federateid(3);
  pb::SensorAssignment copy(assignment);
  // The copy reads -1 from the default, not from a stored value. A copy made by getter and setter
  // would mark gpuId as set and add bytes to the output.
  EXPECT_FALSE(copy.has_gpuid());
  EXPECT_EQ(copy.gpuid(), -1);
  pb::SensorAssignment moved(std::move(copy));
  EXPECT_FALSE(moved.has_gpuid());
  EXPECT_EQ(moved.federateid(), 3);

  pb::LidarSensor lidar;
  // The input holds field 2 as the double 10.0, then field 1 as a sub-message of two bytes, then
  // field 15, which is unknown.
  ASSERT_TRUE(lidar.ParseFromString(fromHex("110000000000002440 0a020805 7801")));
  // The reference is the message's own output and not the input, because writing puts field 1
  // ahead of field 2.
  const std::string before = lidar.SerializeAsString();
  // Copying clears the target before merging, so without a check for the same object a self-copy
  // would empty the message.
  lidar.CopyFrom(lidar);
  EXPECT_EQ(lidar.SerializeAsString(), before);

  pb::LidarSensor target;
  // The earlier 50 must vanish, since CopyFrom replaces the whole content where MergeFrom would
  // add to it.
  target.set_atmospherictransmittanceperc(50);
  target.CopyFrom(lidar);
  EXPECT_EQ(target.SerializeAsString(), before);
  EXPECT_EQ(target.GetReflection()->GetUnknownFields(target).field_count(), 1);
}

TEST(WireFormat, ParsingFailsWithoutThrowingOnMalformedInput) {
  // Failure is reported through the return value. One object serves both inputs because
  // ParseFromString clears the message before it reads.
  pb::ScannerSensorResult result;
  // beamResult announcing five bytes but carrying one.
  EXPECT_FALSE(result.ParseFromString(fromHex("1a0508")));
  // A varint that never ends.
  EXPECT_FALSE(result.ParseFromString(fromHex("08ffffffffffffffffffffff")));
}

TEST(WireFormat, AnnotationListTypesShareTheWireFormButStayDistinct) {
  pb::SensorsAnnotationsModel sensors;
  sensors.add_annotationsmodel()->set_uniqueid(3);
  sensors.add_annotationsmodel()->set_uniqueid(9);
  pb::CustomAnnotationsModel custom;
  // Parsing the bytes of one type as the other works because the list has the same field number
  // and element type in both; the wire format carries no type name.
  ASSERT_TRUE(custom.ParseFromString(sensors.SerializeAsString()));
  ASSERT_EQ(custom.annotationsmodel_size(), 2);
  EXPECT_EQ(custom.annotationsmodel(0).uniqueid(), 3);
  EXPECT_EQ(custom.annotationsmodel(1).uniqueid(), 9);
  // The default of visible is true, but the parse must not turn a default into a set field, or the
  // bytes compared next would differ.
  EXPECT_FALSE(custom.annotationsmodel(1).has_visible());
  EXPECT_EQ(custom.SerializeAsString(), sensors.SerializeAsString());
  EXPECT_NE(custom.GetDescriptor()->full_name(), sensors.GetDescriptor()->full_name());
}

}  // namespace
