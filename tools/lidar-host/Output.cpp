/*
 * Prints a run's results to one stream, as aligned text or, with json_ set, as one JSON object per
 * line. For JSON the printing methods fill a schema::OutputLine and pass it to line(), which walks
 * the message by reflection. Text goes out through fprintf or, for per-step output, is gathered in
 * table_ and written by writeTable(). Both forms end in out_, so table_ has to be written out
 * before a method returns, or later lines would overtake it. A failed fprintf or line() surfaces
 * only at the next check(), while writeTable() throws at once.
 */
#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "TestAutomationFile.h"
#include "lidarhost.pb.h"

namespace lidarhost {
namespace {

// Used by the plain table alone: an angle of 0.5 rad prints there as 28.65, while the verbose
// table and the JSON rows carry the record's 0.5 unchanged.
constexpr double kDegreesPerRadian = 180 / 3.141592653589793;
// A table's text goes out in pieces of about this size, so that its buffer stays in the cache.
constexpr std::size_t kTableFlushBytes = 64 * 1024;

// The fields of a detection record that a verbose table prints, by their record names (the
// fields of lidarhost.schema.DetectionRow from Timestamp on).
struct RecordField {
  const char* name;
  std::size_t offset;
  // Decides how many bytes verboseRecord() copies from `offset`, so it has to match the member's
  // declared type: with the wrong flag the copy takes half a double, or runs past a 4-byte integer
  // into what follows it.
  bool whole;  // a std::uint32_t; otherwise a double
};
using Record = VELORIN_SCANNERSENSOR_MESSAGE;
// The order here is the order of printing. Valid has no entry, because detections() skips the
// records in which it is not set. A field added here also needs its line in fillDetection() to
// reach the JSON rows, and room in verboseRecord()'s buffer.
constexpr RecordField kRecordFields[] = {
    {"Timestamp", offsetof(Record, Timestamp), false},
    {"ActiveBeamID", offsetof(Record, ActiveBeamID), true},
    {"Range", offsetof(Record, Range), false},
    {"DopplerVelocity", offsetof(Record, DopplerVelocity), false},
    {"Theta", offsetof(Record, Theta), false},
    {"Phi", offsetof(Record, Phi), false},
    {"TargetID", offsetof(Record, TargetID), true},
    {"TargetTypeID", offsetof(Record, TargetTypeID), true},
    {"EnergyLoss", offsetof(Record, EnergyLoss), false},
    {"Alpha", offsetof(Record, Alpha), false},
    {"Beta", offsetof(Record, Beta), false},
    {"DopplerVelocityTranslationX", offsetof(Record, DopplerVelocityTranslationX), false},
    {"DopplerVelocityTranslationY", offsetof(Record, DopplerVelocityTranslationY), false},
    {"DopplerVelocityTranslationZ", offsetof(Record, DopplerVelocityTranslationZ), false},
    {"DopplerVelocityRotationX", offsetof(Record, DopplerVelocityRotationX), false},
    {"DopplerVelocityRotationY", offsetof(Record, DopplerVelocityRotationY), false},
    {"DopplerVelocityRotationZ", offsetof(Record, DopplerVelocityRotationZ), false},
};

// The text table and the JSON rows share these texts, so a new wording changes both outputs.
// unitNotRun goes first because it overrides whatever kind the mismatch holds.
const char* kindText(const UnitMismatch& found) {
  if (found.unitNotRun) return "unit not run";
  switch (found.mismatch.kind) {
    case replay::CompareTestReport::Kind::kValueDiffers:
      return "differs";
    case replay::CompareTestReport::Kind::kValueNotRecorded:
      return "not recorded";
    case replay::CompareTestReport::Kind::kValueNotProduced:
      return "not produced";
    case replay::CompareTestReport::Kind::kStepNotRecorded:
      return "step not recorded";
    case replay::CompareTestReport::Kind::kStepNotRun:
      return "step not run";
  }
  // Reached only when kind holds none of the values above. The switch has no default label, so a
  // compiler can still warn about an enumerator that lacks a case.
  return "unknown";
}

const char* noiseTypeText(const pb::ScannerSensor_NoiseInfo& noise) {
  return noise.type() == pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative ? "multiplicative"
                                                                              : "additive";
}

// Gives a column's width in bytes, which is also how printf's %-*s pads. `least` is the length of
// the column's heading: texts of 3 and 9 bytes under "name" give 9, and an empty list gives 4.
std::size_t widest(const std::vector<std::string>& texts, std::size_t least) {
  std::size_t width = least;
  for (const std::string& text : texts) width = std::max(width, text.size());
  return width;
}

// Sets only what comes from the record itself. The step, time, sensor, unique id and record number
// are the caller's to set, as detections() does before the call.
void fillDetection(const VELORIN_SCANNERSENSOR_MESSAGE& record, schema::DetectionRow* row) {
  row->set_timestamp(record.Timestamp);
  row->set_activebeamid(record.ActiveBeamID);
  row->set_range(record.Range);
  row->set_dopplervelocity(record.DopplerVelocity);
  row->set_theta(record.Theta);
  row->set_phi(record.Phi);
  row->set_targetid(record.TargetID);
  row->set_targettypeid(record.TargetTypeID);
  row->set_energyloss(record.EnergyLoss);
  row->set_alpha(record.Alpha);
  row->set_beta(record.Beta);
  row->set_dopplervelocitytranslationx(record.DopplerVelocityTranslationX);
  row->set_dopplervelocitytranslationy(record.DopplerVelocityTranslationY);
  row->set_dopplervelocitytranslationz(record.DopplerVelocityTranslationZ);
  row->set_dopplervelocityrotationx(record.DopplerVelocityRotationX);
  row->set_dopplervelocityrotationy(record.DopplerVelocityRotationY);
  row->set_dopplervelocityrotationz(record.DopplerVelocityRotationZ);
}

// The JSON form of the output lines (see lidarhost.proto's OutputLine), written here rather
// than by protobuf's printer, which quotes 64-bit integers, writes NaN as a string and prints
// a map in an order that changes from run to run.
void appendJsonString(const std::string& text, std::string* json) {
  json->push_back('"');
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass the test for
    // control characters below. As an unsigned value it reaches the last branch and is copied
    // unchanged, so UTF-8 text stays UTF-8.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json->push_back('\\');
      json->push_back(c);
    } else if (byte < 0x20) {
      static const char* const kHex = "0123456789abcdef";
      json->append("\\u00");
      json->push_back(kHex[byte >> 4]);
      json->push_back(kHex[byte & 15]);
    } else {
      json->push_back(c);
    }
  }
  json->push_back('"');
}

template <typename Number>
void appendJsonNumber(Number value, std::string* json) {
  if constexpr (std::is_floating_point_v<Number>) {
    // JSON has no notation for NaN or the infinities, so they become null and a reader cannot tell
    // them from an unset field. Integer types skip this test at compile time.
    if (!std::isfinite(value)) {
      json->append("null");
      return;
    }
  }
  // Large enough that the conversion's error code needs no look: the shortest form of a double
  // takes at most 24 characters and a 64-bit integer at most 20. to_chars adds no terminator, so
  // the text ends at the returned pointer.
  char text[32];
  json->append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Declared ahead because the two functions call each other: a message writes its fields through
// appendJsonValue(), which comes back here for a field that is itself a message.
void appendJsonMessage(const google::protobuf::Message& message, std::string* json);

// The value of a singular field (`index` -1), or one element of a repeated one, by the
// reflection's getter of that type.
template <typename Value>
Value fieldValue(
    const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field,
    int index,
    Value (google::protobuf::Reflection::*one)(const google::protobuf::Message&,
                                               const google::protobuf::FieldDescriptor*) const,
    Value (google::protobuf::Reflection::*repeated)(const google::protobuf::Message&,
                                                    const google::protobuf::FieldDescriptor*, int)
        const) {
  const google::protobuf::Reflection& r = *message.GetReflection();
  // Reflection has separate getters for singular and repeated fields and treats a mix-up as a
  // usage error, so the sign of `index` has to agree with the field's kind.
  return index < 0 ? (r.*one)(message, field) : (r.*repeated)(message, field, index);
}

// Writes a single value and never the brackets or commas around it, which are the callers' work.
// It does not ask whether a singular field is set either: an unset one would come out as its
// default value, so appendJsonMessage() checks that first.
void appendJsonValue(const google::protobuf::Message& message,
                     const google::protobuf::FieldDescriptor* field, int index, std::string* json) {
  using google::protobuf::FieldDescriptor;
  using google::protobuf::Reflection;
  const auto& m = message;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetInt32, &Reflection::GetRepeatedInt32), json);
    case FieldDescriptor::CPPTYPE_INT64:
      // 64-bit integers go out as bare digits. A reader that holds JSON numbers as doubles loses
      // exactness above 2^53.
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetInt64, &Reflection::GetRepeatedInt64), json);
    case FieldDescriptor::CPPTYPE_UINT32:
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetUInt32, &Reflection::GetRepeatedUInt32),
          json);
    case FieldDescriptor::CPPTYPE_UINT64:
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetUInt64, &Reflection::GetRepeatedUInt64),
          json);
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetDouble, &Reflection::GetRepeatedDouble),
          json);
    case FieldDescriptor::CPPTYPE_FLOAT:
      return appendJsonNumber(
          fieldValue(m, field, index, &Reflection::GetFloat, &Reflection::GetRepeatedFloat), json);
    case FieldDescriptor::CPPTYPE_BOOL:
      json->append(fieldValue(m, field, index, &Reflection::GetBool, &Reflection::GetRepeatedBool)
                       ? "true"
                       : "false");
      return;
    // Enums appear by their declared name, not their number, so renaming an enumerator in the
    // schema changes the output.
    case FieldDescriptor::CPPTYPE_ENUM:
      return appendJsonString(
          fieldValue(m, field, index, &Reflection::GetEnum, &Reflection::GetRepeatedEnum)->name(),
          json);
    case FieldDescriptor::CPPTYPE_STRING:
      return appendJsonString(
          fieldValue(m, field, index, &Reflection::GetString, &Reflection::GetRepeatedString),
          json);
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return appendJsonMessage(index < 0 ? m.GetReflection()->GetMessage(m, field)
                                         : m.GetReflection()->GetRepeatedMessage(m, field, index),
                               json);
  }
}

// A map with string keys, as an object with its keys in ascending order.
void appendJsonMap(const google::protobuf::Message& message,
                   const google::protobuf::FieldDescriptor* field, std::string* json) {
  // Reflection shows a map as a repeated field of entry messages, each with a key and a value
  // field. That is why the entries are read by index here, in an order that protobuf leaves open.
  const google::protobuf::Reflection& r = *message.GetReflection();
  const google::protobuf::FieldDescriptor* key = field->message_type()->map_key();
  const google::protobuf::FieldDescriptor* value = field->message_type()->map_value();
  if (key->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_STRING) {
    throw std::logic_error("the output's map " + field->name() + " has no string keys");
  }
  // Holds copies of the keys but only pointers to the entries. The pointers stay good because the
  // message is not modified while the map is being written.
  std::vector<std::pair<std::string, const google::protobuf::Message*>> entries;
  for (int i = 0; i < r.FieldSize(message, field); ++i) {
    const google::protobuf::Message& entry = r.GetRepeatedMessage(message, field, i);
    entries.emplace_back(entry.GetReflection()->GetString(entry, key), &entry);
  }
  // Compares the keys byte by byte, so "B" comes before "a". Map keys are unique, so there are no
  // ties whose order could vary between runs.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  json->push_back('{');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) json->push_back(',');
    appendJsonString(entries[i].first, json);
    json->push_back(':');
    // The value is an ordinary singular field of the entry message, hence the index -1.
    appendJsonValue(*entries[i].second, value, -1, json);
  }
  json->push_back('}');
}

// Every field in declaration order, null when unset; of a oneof only the member that is set.
void appendJsonMessage(const google::protobuf::Message& message, std::string* json) {
  const google::protobuf::Descriptor& descriptor = *message.GetDescriptor();
  const google::protobuf::Reflection& r = *message.GetReflection();
  json->push_back('{');
  bool first = true;
  for (int f = 0; f < descriptor.field_count(); ++f) {
    const google::protobuf::FieldDescriptor* field = descriptor.field(f);
    // Has to come before the comma is written: a skipped member must leave no trace, or the object
    // would hold two commas in a row. Calling HasField() is allowed at this point because a oneof
    // cannot contain repeated or map fields.
    if (field->containing_oneof() != nullptr && !r.HasField(message, field)) continue;
    if (!first) json->push_back(',');
    first = false;
    appendJsonString(field->name(), json);
    json->push_back(':');
    // Maps are tested first because is_repeated() is true for them as well, and they would
    // otherwise print as an array of entries. Both tests precede the HasField() below, which must
    // not be called on a repeated field. An empty map gives {} and an empty list [], never null.
    if (field->is_map()) {
      appendJsonMap(message, field, json);
    } else if (field->is_repeated()) {
      json->push_back('[');
      for (int i = 0; i < r.FieldSize(message, field); ++i) {
        if (i > 0) json->push_back(',');
        appendJsonValue(message, field, i, json);
      }
      json->push_back(']');
    } else if (!r.HasField(message, field)) {
      json->append("null");
    } else {
      appendJsonValue(message, field, -1, json);
    }
  }
  json->push_back('}');
}

}  // namespace

Output::Output(std::FILE* out, bool json, bool verbose, std::string destination)
    : out_(out), json_(json), verbose_(verbose), destination_(std::move(destination)) {}

// Unlike std::to_string, which would turn 0.1 into 0.100000 and cut 1e-9 down to zero, this keeps
// the full value. It ignores the locale, so the decimal separator is a point everywhere. NaN comes
// out as text such as nan.
std::string Output::number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Builds the whole line in memory and hands it over in one call. The result of fwrite is not
// looked at here: a failure sets the stream's error flag, which stays set until check() reads it.
void Output::line(const google::protobuf::Message& message) {
  std::string text;
  appendJsonMessage(message, &text);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), out_);
}

void Output::check(bool flush) const { check(out_, destination_, flush); }

void Output::writeTable() {
  // A table's text goes out in pieces larger than the stream's buffer, so a failed write
  // leaves nothing there for check() to retry: the reason is taken now.
  if (!table_.writeTo(out_)) {
    // Taken before the message is put together, since the string operations may themselves change
    // errno.
    const int reason = errno;
    throw std::runtime_error("cannot write " + destination_ + ": " + std::strerror(reason));
  }
}

void Output::check(std::FILE* out, const std::string& destination, bool flush) {
  // Without `flush` this costs only a look at the error flag, so it can be called often; text
  // still in the buffer has then not been tested.
  if (!flush && !std::ferror(out)) return;
  // After a failed write the buffer still holds what it could not write: flushing writes it
  // again, which tells why.
  errno = 0;
  // Both conditions matter: the flush can succeed although an earlier write failed and lost text,
  // and the error flag still remembers that. errno may then be 0, in which case the message ends
  // without a reason.
  if (std::fflush(out) == 0 && !std::ferror(out)) return;
  const int reason = errno;
  throw std::runtime_error("cannot write " + destination +
                           (reason != 0 ? ": " + std::string(std::strerror(reason)) : ""));
}

void Output::sensors(const std::vector<LidarSensorInfo>& sensors) {
  if (json_) {
    for (const LidarSensorInfo& sensor : sensors) {
      schema::OutputLine output;
      schema::SensorRow& row = *output.mutable_sensor();
      row.set_uniqueid(sensor.uniqueId);
      row.set_name(sensor.name);
      row.set_worldobjectid(sensor.worldObjectId);
      row.set_worldobject(sensor.worldObject);
      row.set_range(sensor.range);
      row.set_horizontalbeams(sensor.horizontalBeams);
      row.set_verticalbeams(sensor.verticalBeams);
      row.set_maxdetectableobjects(sensor.maxDetectableObjects);
      // Exactly one of the two fields is set: the record count when it is known, otherwise the
      // text that says why it is not. The other one stays unset in the row.
      if (sensor.recordsProblem.empty()) {
        row.set_records(sensor.records);
      } else {
        row.set_recordsproblem(sensor.recordsProblem);
      }
      line(output);
    }
    return;
  }
  // Collected before anything is printed, because the column widths depend on all rows. Both lists
  // run parallel to `sensors`, which is why the printing loop below goes by index. A sensor whose
  // world object has no name shows the object's id instead.
  std::vector<std::string> names, objects;
  for (const LidarSensorInfo& sensor : sensors) {
    names.push_back(sensor.name);
    objects.push_back(sensor.worldObject.empty() ? std::to_string(sensor.worldObjectId)
                                                 : sensor.worldObject);
  }
  // The least widths are the lengths of the headings "name" and "world object". The casts are
  // needed because printf takes a * width as an int.
  const int nameWidth = static_cast<int>(widest(names, 4));
  const int objectWidth = static_cast<int>(widest(objects, 12));
  std::fprintf(out_, "Lidar sensors\n  %6s  %-*s  %-*s  %8s  %9s  %11s  %7s\n", "id", nameWidth,
               "name", objectWidth, "world object", "range/m", "beams HxV", "max objects",
               "records");
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    const LidarSensorInfo& sensor = sensors[i];
    const std::string beams =
        std::to_string(sensor.horizontalBeams) + "x" + std::to_string(sensor.verticalBeams);
    // The problem text can be far wider than the 7 columns of the heading. As the last column it
    // pushes nothing else out of line.
    const std::string records = sensor.recordsProblem.empty() ? std::to_string(sensor.records)
                                                              : "unknown: " + sensor.recordsProblem;
    std::fprintf(out_, "  %6d  %-*s  %-*s  %8.2f  %9s  %11d  %7s\n", sensor.uniqueId, nameWidth,
                 names[i].c_str(), objectWidth, objects[i].c_str(), sensor.range, beams.c_str(),
                 sensor.maxDetectableObjects, records.c_str());
  }
}

void Output::modules(const std::vector<ModuleInfo>& modules) {
  if (json_) {
    for (const ModuleInfo& module : modules) {
      schema::OutputLine output;
      schema::ModuleRow& row = *output.mutable_module();
      row.set_module(module.module);
      row.set_instance(module.instance);
      row.set_host(module.host);
      row.set_federateid(module.federateId);
      // The raw id goes out even when it is negative, together with the flag that tells whether it
      // was set. The text table has no column for either "set" flag and prints a negative id as
      // "default".
      row.set_gpuid(module.gpuId);
      row.set_gpuidset(module.gpuIdSet);
      row.set_opencl(module.openCL);
      row.set_openclset(module.openCLSet);
      for (const ModuleInfo::Sensor& sensor : module.sensors) {
        schema::ModuleSensor& added = *row.add_sensors();
        added.set_index(sensor.index);
        added.set_name(sensor.name);
      }
      line(output);
    }
    return;
  }
  std::vector<std::string> names, instances, hosts;
  for (const ModuleInfo& module : modules) {
    names.push_back(module.module);
    instances.push_back(module.instance);
    hosts.push_back(module.host);
  }
  const int nameWidth = static_cast<int>(widest(names, 6));
  const int instanceWidth = static_cast<int>(widest(instances, 8));
  const int hostWidth = static_cast<int>(widest(hosts, 4));
  std::fprintf(out_, "Execution modules\n  %-*s  %-*s  %-*s  %7s  %6s  %s\n", nameWidth, "module",
               instanceWidth, "instance", hostWidth, "host", "GPU", "OpenCL", "sensors");
  for (const ModuleInfo& module : modules) {
    // Joins the names with single spaces: "Front" and "Rear" give "Front Rear". The list has no
    // fixed width, so it stands last in the row.
    std::string sensors;
    for (const ModuleInfo::Sensor& sensor : module.sensors)
      sensors += (sensors.empty() ? "" : " ") + sensor.name;
    const std::string gpu = module.gpuId < 0 ? "default" : std::to_string(module.gpuId);
    std::fprintf(out_, "  %-*s  %-*s  %-*s  %7s  %6s  %s\n", nameWidth, module.module.c_str(),
                 instanceWidth, module.instance.c_str(), hostWidth, module.host.c_str(),
                 gpu.c_str(), module.openCL ? "on" : "off", sensors.c_str());
  }
}

// Makes two passes over each lidar's records: the first counts the valid ones, since the count is
// printed ahead of them and decides whether a heading is needed; the second prints them. The JSON
// form has no line for a step or a lidar without valid records, whereas the text names each lidar
// even with 0.
std::size_t Output::detections(const HostRun& run, std::size_t index) {
  const std::int64_t time = run.getTime();
  if (!json_) {
    table_.append("step ");
    table_.appendWhole(index);
    table_.append(", time ");
    table_.appendSignedWhole(time);
    table_.append(" ms\n");
  }
  std::size_t total = 0;
  for (std::size_t lidar = 0; lidar < run.getLidarCount(); ++lidar) {
    const VELORIN_SCANNERSENSOR_MESSAGE* records = run.getRecords(lidar);
    const std::size_t count = run.getRecordCount(lidar);
    std::size_t valid = 0;
    for (std::size_t i = 0; i < count; ++i) valid += records[i].Valid ? 1 : 0;
    total += valid;
    if (!json_) {
      table_.append("  ");
      table_.append(run.getLidarName(lidar));
      table_.append(" (");
      table_.appendSignedWhole(run.getLidarId(lidar));
      table_.append("): ");
      table_.appendWhole(valid);
      table_.append(" of ");
      table_.appendWhole(count);
      table_.append(" records\n");
      // The verbose form needs no heading because each value there carries its field's name. The
      // spacing of this text follows the column widths in tableRecord(), and the two have to
      // change together.
      if (valid > 0 && !verbose_) {
        table_.append(
            "     rec   beam   range/m  doppler m/s    az/deg    el/deg      object  type      "
            "flux\n");
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      const VELORIN_SCANNERSENSOR_MESSAGE& record = records[i];
      if (!record.Valid) continue;
      if (json_) {
        schema::OutputLine output;
        schema::DetectionRow& row = *output.mutable_detection();
        row.set_step(static_cast<std::uint32_t>(index));
        row.set_time(time);
        row.set_sensor(run.getLidarName(lidar));
        row.set_uniqueid(run.getLidarId(lidar));
        // The position among all the lidar's records, invalid ones included, so the numbers can
        // have gaps: with Valid set in the first and third of three records, the lines carry 0 and
        // 2 and the text says "2 of 3 records".
        row.set_record(static_cast<std::uint32_t>(i));
        fillDetection(record, &row);
        line(output);
        continue;
      }
      if (verbose_) {
        verboseRecord(i, record);
      } else {
        tableRecord(i, record);
      }
      // Tested after a complete record, so a piece can exceed the limit by about one line but
      // never ends in the middle of one.
      if (table_.size() >= kTableFlushBytes) writeTable();
    }
  }
  // Sends the rest, however short. Left in table_, it would appear after whatever the next fprintf
  // to out_ prints.
  writeTable();
  return total;
}

void Output::tableRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record) {
  // "    %4zu  %5u  %8.3f  %11.3f  %8.2f  %8.2f  %10u  %4u  %8.3f\n"
  char* at = table_.begin(5 * TableText::kNumberRoom + 128 + TableText::kSlack);
  // The writers do not check for room, so the reservation above has to cover the whole line. The
  // five kNumberRoom match the five fixed() calls. The 128 bytes take the rest: 21 of spaces and
  // line end, up to 20 digits of index and 10 for each of three 32-bit numbers, 71 in all.
  at = TableText::text(at, "    ");
  at = TableText::whole(at, index, 4);
  at = TableText::text(at, "  ");
  at = TableText::whole(at, record.ActiveBeamID, 5);
  at = TableText::text(at, "  ");
  at = TableText::fixed(at, record.Range, 3, 8);
  at = TableText::text(at, "  ");
  at = TableText::fixed(at, record.DopplerVelocity, 3, 11);
  at = TableText::text(at, "  ");
  at = TableText::fixed(at, record.Theta * kDegreesPerRadian, 2, 8);
  at = TableText::text(at, "  ");
  at = TableText::fixed(at, record.Phi * kDegreesPerRadian, 2, 8);
  at = TableText::text(at, "  ");
  at = TableText::whole(at, record.TargetID, 10);
  at = TableText::text(at, "  ");
  at = TableText::whole(at, record.TargetTypeID, 4);
  at = TableText::text(at, "  ");
  at = TableText::fixed(at, record.EnergyLoss, 3, 8);
  at = TableText::text(at, "\n");
  // `at` now points just past the last byte written, which tells the table how long the line
  // became.
  table_.commit(at);
}

void Output::verboseRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record) {
  // Every field by its record name, each value exactly.
  char* at = table_.begin(1024);  // 17 fields of at most 53 bytes, the index, the slack
  // The longest field is a space, a name of 27 characters such as DopplerVelocityTranslationX, "="
  // and up to 24 characters of number, which makes 53. Seventeen of these are 901 bytes; the start
  // of the line, a 20-digit index, the colon and the line end bring it to 931 of the 1024.
  at = TableText::text(at, "    rec ");
  at = TableText::whole(at, index);
  at = TableText::text(at, ":");
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (const RecordField& field : kRecordFields) {
    at = TableText::text(at, " ");
    at = TableText::text(at, field.name);
    at = TableText::text(at, "=");
    if (field.whole) {
      std::uint32_t value;
      // Copies the bytes out instead of casting the pointer, which needs no assumption about the
      // member's alignment.
      std::memcpy(&value, bytes + field.offset, sizeof value);
      at = TableText::whole(at, value);
    } else {
      double value;
      std::memcpy(&value, bytes + field.offset, sizeof value);
      at = TableText::shortest(at, value);
    }
  }
  at = TableText::text(at, "\n");
  table_.commit(at);
}

// Prints one line for each lidar that has an input at the run's current time and passes over the
// others. The text line names neither step nor time, so it relies on its place in the output; the
// JSON row carries both.
void Output::testAutomation(const HostRun& run, std::size_t index,
                            const TestAutomationFile& inputs) {
  const std::int64_t time = run.getTime();
  for (std::size_t lidar = 0; lidar < run.getLidarCount(); ++lidar) {
    const TestAutomationFile::Input* input = inputs.find(time, run.getLidarId(lidar));
    if (input == nullptr) continue;
    // Read from the run, not from the input file, so the range and noise printed are those the run
    // holds at the time of this call. The sensor's own settings apply here, found by the id in the
    // input.
    const pb::ScannerSensor& settings = run.getRunSettings(input->uniqueId);
    const pb::ScannerSensor_NoiseInfo& rangeNoise = settings.noiserangereflection();
    if (json_) {
      schema::OutputLine output;
      schema::TestAutomationRow& row = *output.mutable_testautomation();
      row.set_step(static_cast<std::uint32_t>(index));
      row.set_time(time);
      row.set_sensor(run.getLidarName(lidar));
      row.set_uniqueid(input->uniqueId);
      for (const auto& [name, value] : input->values) (*row.mutable_input())[name] = value;
      row.set_range(settings.defaultbeaminfo().range());
      row.set_rangenoisesigma(rangeNoise.sigma());
      row.set_rangenoisetype(noiseTypeText(rangeNoise));
      line(output);
      continue;
    }
    table_.append("  test automation ");
    table_.append(run.getLidarName(lidar));
    table_.append(" (");
    table_.appendSignedWhole(input->uniqueId);
    table_.append("):");
    for (const auto& [name, value] : input->values) {
      table_.append(" ");
      table_.append(name);
      table_.append("=");
      table_.appendShortest(value);
    }
    table_.append(" -> range ");
    table_.appendShortest(settings.defaultbeaminfo().range());
    table_.append(" m, range noise ");
    table_.appendShortest(rangeNoise.sigma());
    table_.append(" ");
    table_.append(noiseTypeText(rangeNoise));
    table_.append("\n");
  }
  writeTable();
}

// In JSON the rows keep their fields whatever the kind, with null for what does not apply; the
// text drops the parts that would say nothing. Nothing is printed for an empty list, which leaves
// the result to compareSummary().
void Output::mismatches(const std::vector<UnitMismatch>& mismatches) {
  for (const UnitMismatch& found : mismatches) {
    const replay::CompareTestReport::Mismatch& mismatch = found.mismatch;
    if (json_) {
      schema::OutputLine output;
      schema::MismatchRow& row = *output.mutable_mismatch();
      row.set_unit(found.unit);
      row.set_kind(kindText(found));
      // For a unit that was not run only the unit and the kind are set, since there is no step or
      // value to report.
      if (!found.unitNotRun) {
        // What does not apply is NaN in the report, and null in the line.
        row.set_step(mismatch.timeStamp);
        if (!mismatch.name.empty()) row.set_field(mismatch.name);
        row.set_recorded(mismatch.recorded);
        row.set_actual(mismatch.actual);
        row.set_relativetolerancepercent(mismatch.relativeTolerancePercent);
        row.set_absolutetolerance(mismatch.absoluteTolerance);
      }
      line(output);
      continue;
    }
    if (found.unitNotRun) {
      std::fprintf(out_, "mismatch %s: test data of a unit this run does not have\n",
                   found.unit.c_str());
      continue;
    }
    std::string text = "mismatch " + found.unit + " step " + std::to_string(mismatch.timeStamp);
    if (!mismatch.name.empty()) text += " " + mismatch.name;
    text += ": " + std::string(kindText(found));
    // Step mismatches concern a whole step and have no pair of values. For a value missing on one
    // side, both numbers are still printed, and the missing one can read nan.
    if (mismatch.kind != replay::CompareTestReport::Kind::kStepNotRecorded &&
        mismatch.kind != replay::CompareTestReport::Kind::kStepNotRun) {
      text += ", recorded " + number(mismatch.recorded) + ", actual " + number(mismatch.actual);
    }
    // A tolerance plays a part only when two values were compared. With 1.5 against 1.25 the text
    // ends like "differs, recorded 1.5, actual 1.25, tolerance 0 % and 0.1".
    if (mismatch.kind == replay::CompareTestReport::Kind::kValueDiffers) {
      text += ", tolerance " + number(mismatch.relativeTolerancePercent) + " % and " +
              number(mismatch.absoluteTolerance);
    }
    std::fprintf(out_, "%s\n", text.c_str());
  }
}

void Output::compareSummary(std::size_t mismatches, std::size_t comparedValues, std::size_t units) {
  if (json_) {
    schema::OutputLine output;
    output.mutable_compare()->set_mismatches(static_cast<std::uint32_t>(mismatches));
    output.mutable_compare()->set_comparedvalues(comparedValues);
    output.mutable_compare()->set_units(static_cast<std::uint32_t>(units));
    line(output);
    return;
  }
  // Each branch yields a std::string because the arms of a conditional need a common type. The
  // JSON row above has the bare count instead of this wording.
  const std::string found = mismatches == 0   ? std::string("no mismatch")
                            : mismatches == 1 ? std::string("1 mismatch")
                                              : std::to_string(mismatches) + " mismatches";
  std::fprintf(out_, "compare: %s in %zu values of %zu units\n", found.c_str(), comparedValues,
               units);
}

void Output::runSummary(std::size_t steps, std::uint64_t records) {
  if (json_) {
    schema::OutputLine output;
    output.mutable_run()->set_steps(static_cast<std::uint32_t>(steps));
    output.mutable_run()->set_records(records);
    line(output);
    return;
  }
  // The cast makes the argument fit %llu on platforms where std::uint64_t is unsigned long.
  std::fprintf(out_, "run: %zu steps, %llu detection records\n", steps,
               static_cast<unsigned long long>(records));
}

}  // namespace lidarhost
