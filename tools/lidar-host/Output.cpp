#include "Output.h"

#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "TestAutomationFile.h"
#include "lidarhost.pb.h"

namespace lidarhost {
namespace {

constexpr double kDegreesPerRadian = 180 / 3.141592653589793;
// A table's text goes out in pieces of about this size, so that its buffer stays in the cache.
constexpr std::size_t kTableFlushBytes = 64 * 1024;

// The fields of a detection record that a verbose table prints, by their record names (the
// fields of lidarhost.schema.DetectionRow from Timestamp on).
struct RecordField {
  const char* name;
  std::size_t offset;
  bool whole;  // a std::uint32_t; otherwise a double
};
using Record = VELORIN_SCANNERSENSOR_MESSAGE;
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
  return "unknown";
}

const char* noiseTypeText(const pb::ScannerSensor_NoiseInfo& noise) {
  return noise.type() == pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative ? "multiplicative"
                                                                              : "additive";
}

std::size_t widest(const std::vector<std::string>& texts, std::size_t least) {
  std::size_t width = least;
  for (const std::string& text : texts) width = std::max(width, text.size());
  return width;
}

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

}  // namespace

Output::Output(std::FILE* out, bool json, bool verbose)
    : out_(out), json_(json), verbose_(verbose) {}

std::string Output::number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

void Output::line(const google::protobuf::Message& message) {
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  options.always_print_primitive_fields = true;
  std::string text;
  if (!google::protobuf::util::MessageToJsonString(message, &text, options).ok()) {
    throw std::runtime_error("a line of output cannot be written as JSON");
  }
  std::fprintf(out_, "%s\n", text.c_str());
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
      row.set_records(sensor.records);
      line(output);
    }
    return;
  }
  std::vector<std::string> names, objects;
  for (const LidarSensorInfo& sensor : sensors) {
    names.push_back(sensor.name);
    objects.push_back(sensor.worldObject.empty() ? std::to_string(sensor.worldObjectId)
                                                 : sensor.worldObject);
  }
  const int nameWidth = static_cast<int>(widest(names, 4));
  const int objectWidth = static_cast<int>(widest(objects, 12));
  std::fprintf(out_, "Lidar sensors\n  %6s  %-*s  %-*s  %8s  %9s  %11s  %7s\n", "id", nameWidth,
               "name", objectWidth, "world object", "range/m", "beams HxV", "max objects",
               "records");
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    const LidarSensorInfo& sensor = sensors[i];
    const std::string beams =
        std::to_string(sensor.horizontalBeams) + "x" + std::to_string(sensor.verticalBeams);
    std::fprintf(out_, "  %6d  %-*s  %-*s  %8.2f  %9s  %11d  %7d\n", sensor.uniqueId, nameWidth,
                 names[i].c_str(), objectWidth, objects[i].c_str(), sensor.range, beams.c_str(),
                 sensor.maxDetectableObjects, sensor.records);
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
      row.set_gpuid(module.gpuId);
      row.set_opencl(module.openCL);
      for (const std::string& sensor : module.sensors) row.add_sensor(sensor);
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
    std::string sensors;
    for (const std::string& sensor : module.sensors)
      sensors += (sensors.empty() ? "" : " ") + sensor;
    const std::string gpu = module.gpuId < 0 ? "default" : std::to_string(module.gpuId);
    std::fprintf(out_, "  %-*s  %-*s  %-*s  %7s  %6s  %s\n", nameWidth, module.module.c_str(),
                 instanceWidth, module.instance.c_str(), hostWidth, module.host.c_str(),
                 gpu.c_str(), module.openCL ? "on" : "off", sensors.c_str());
  }
}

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
      if (table_.size() >= kTableFlushBytes) table_.writeTo(out_);
    }
  }
  table_.writeTo(out_);
  return total;
}

void Output::tableRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record) {
  // "    %4zu  %5u  %8.3f  %11.3f  %8.2f  %8.2f  %10u  %4u  %8.3f\n"
  char* at = table_.begin(5 * TableText::kNumberRoom + 128 + TableText::kSlack);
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
  table_.commit(at);
}

void Output::verboseRecord(std::size_t index, const VELORIN_SCANNERSENSOR_MESSAGE& record) {
  // Every field by its record name, each value exactly.
  char* at = table_.begin(1024);  // 17 fields of at most 53 bytes, the index, the slack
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

void Output::testAutomation(const HostRun& run, std::size_t index,
                            const TestAutomationFile& inputs) {
  const std::int64_t time = run.getTime();
  for (std::size_t lidar = 0; lidar < run.getLidarCount(); ++lidar) {
    const TestAutomationFile::Input* input = inputs.find(time, run.getLidarId(lidar));
    if (input == nullptr) continue;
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
  table_.writeTo(out_);
}

void Output::mismatches(const std::vector<UnitMismatch>& mismatches) {
  for (const UnitMismatch& found : mismatches) {
    const replay::CompareTestReport::Mismatch& mismatch = found.mismatch;
    if (json_) {
      schema::OutputLine output;
      schema::MismatchRow& row = *output.mutable_mismatch();
      row.set_unit(found.unit);
      row.set_kind(kindText(found));
      if (!found.unitNotRun) {
        row.set_step(mismatch.timeStamp);
        row.set_field(mismatch.name);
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
    if (mismatch.kind != replay::CompareTestReport::Kind::kStepNotRecorded &&
        mismatch.kind != replay::CompareTestReport::Kind::kStepNotRun) {
      text += ", recorded " + number(mismatch.recorded) + ", actual " + number(mismatch.actual);
    }
    if (mismatch.kind == replay::CompareTestReport::Kind::kValueDiffers) {
      text += ", tolerance " + number(mismatch.relativeTolerancePercent) + " % or " +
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
  std::fprintf(out_, "run: %zu steps, %llu detection records\n", steps,
               static_cast<unsigned long long>(records));
}

}  // namespace lidarhost
