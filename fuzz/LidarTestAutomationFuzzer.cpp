// A lidar test-automation unit (the IO inside its replay decorator) on a real
// data provider holding a lidar model of lidars 21, 22 and 23, driving lidar
// 22. The input gives lidar 22's scanner settings, written by the host, and the
// records of the steps. Every step is checked against the rules written out
// once more here:
// - a step the rules refuse fails, and the data object's bytes stay as they
//   were; a step they accept writes the sensor the rules give, and nothing
//   else changes;
// - a NaN or infinity of an enabled value never reaches the model.
// The steps run three times: recorded, compared with the recording (which must
// pass), and replayed from it (which must hand back every recorded field).
//
// Input: a flag byte, a two-byte length and that many bytes of the lidar's
// pb::ScannerSensor, then one 328-byte record per step (at most 8; a short
// last one is filled with zeros). Flag bit 0 appends the unique id 22 to the
// sensor bytes, so that the unit keeps finding its lidar.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "lidar.pb.h"
#include "lidar/LidarTestAutomation.h"
#include "ovix/CompareTestReport.h"
#include "ovix/DataProvider.h"
#include "scannersensor/ScannerSensorTAReplay.h"
#include "velorin/ScannerSensorTA.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;
using Noise = pb::ScannerSensor_NoiseInfo;

constexpr std::int32_t kLidarId = 22;
constexpr std::size_t kMaxSteps = 8;
constexpr double kPi = 3.141592653589793;
const char* const kModelName = "ovix/lidarmodel";

// The record's 23 values, each with its flag (the name followed by Defined).
// clang-format off
#define VELORIN_TA_VALUES(X) \
  X(LocationX) X(LocationY) X(LocationZ) \
  X(OrientationRoll) X(OrientationPitch) X(OrientationYaw) X(Range) \
  X(NoiseAzimuthIllumination) X(NoiseAziIlluType) \
  X(NoiseElevationIllumination) X(NoiseElevIlluType) \
  X(NoiseAzimuthReflection) X(NoiseAziReflectType) \
  X(NoiseElevationReflection) X(NoiseElevReflectType) \
  X(NoiseRange) X(NoiseRangeType) \
  X(DriftAzimuthGaussianSigma) X(DriftAzimuthUnidirectionalRate) \
  X(DriftElevationGaussianSigma) X(DriftElevationUnidirectionalRate) \
  X(DriftRangeGaussianSigma) X(DriftRangeUnidirectionalRate)
// clang-format on

struct Input {
  std::string sensorBytes;
  std::vector<Record> records;
};

Input inputOf(fuzzsupport::ByteReader& reader) {
  Input input;
  const std::uint8_t flags = reader.byte();
  input.sensorBytes = reader.bytes(reader.value<std::uint16_t>());
  if (flags & 1) {
    // sensorBase (field 1) holding uniqueID (field 1): embedded messages merge, the last id wins.
    input.sensorBytes += std::string{0x0a, 0x02, 0x08, static_cast<char>(kLidarId)};
  }
  while (!reader.empty() && input.records.size() < kMaxSteps) {
    Record record;
    const std::string bytes = reader.bytes(sizeof record);
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.data(), bytes.size());
    input.records.push_back(record);
  }
  return input;
}

double radians(double degrees) { return degrees * kPi / 180; }

// NaN lies in no range.
bool within(double value, double min, double max) { return value >= min && value <= max; }

// The rules of a step applied to `sensor`: false when the record must be refused.
bool applyRules(pb::ScannerSensor& sensor, const Record& r) {
  pb::Pose& pose = *sensor.mutable_sensorbase()->mutable_relativepose();
  pb::Vector3d& position = *pose.mutable_position();
  pb::Orientation& orientation = *pose.mutable_orientation();
  // What is stored must be finite: an angle's radians too.
  const struct {
    bool enabled;
    double stored;
  } pose6[] = {{r.LocationXDefined != 0, r.LocationX},
               {r.LocationYDefined != 0, r.LocationY},
               {r.LocationZDefined != 0, r.LocationZ},
               {r.OrientationRollDefined != 0, radians(r.OrientationRoll)},
               {r.OrientationPitchDefined != 0, radians(r.OrientationPitch)},
               {r.OrientationYawDefined != 0, radians(r.OrientationYaw)}};
  for (const auto& value : pose6) {
    if (value.enabled && !std::isfinite(value.stored)) return false;
  }
  if (pose6[0].enabled) position.set_x(r.LocationX);
  if (pose6[1].enabled) position.set_y(r.LocationY);
  if (pose6[2].enabled) position.set_z(r.LocationZ);
  if (pose6[3].enabled) orientation.set_roll(radians(r.OrientationRoll));
  if (pose6[4].enabled) orientation.set_pitch(radians(r.OrientationPitch));
  if (pose6[5].enabled) orientation.set_yaw(radians(r.OrientationYaw));

  if (r.RangeDefined != 0) {
    if (!within(r.Range, 0.01, 1000)) return false;
    sensor.mutable_defaultbeaminfo()->set_range(r.Range);
  }

  const struct {
    Noise* noise;
    bool sigmaEnabled;
    double sigma;
    bool typeEnabled;
    std::uint32_t type;
  } noises[] = {
      {sensor.mutable_noiseazimuthillumination(), r.NoiseAzimuthIlluminationDefined != 0,
       r.NoiseAzimuthIllumination, r.NoiseAziIlluTypeDefined != 0, r.NoiseAziIlluType},
      {sensor.mutable_noiseelevationillumination(), r.NoiseElevationIlluminationDefined != 0,
       r.NoiseElevationIllumination, r.NoiseElevIlluTypeDefined != 0, r.NoiseElevIlluType},
      {sensor.mutable_noiseazimuthreflection(), r.NoiseAzimuthReflectionDefined != 0,
       r.NoiseAzimuthReflection, r.NoiseAziReflectTypeDefined != 0, r.NoiseAziReflectType},
      {sensor.mutable_noiseelevationreflection(), r.NoiseElevationReflectionDefined != 0,
       r.NoiseElevationReflection, r.NoiseElevReflectTypeDefined != 0, r.NoiseElevReflectType},
      {sensor.mutable_noiserangereflection(), r.NoiseRangeDefined != 0, r.NoiseRange,
       r.NoiseRangeTypeDefined != 0, r.NoiseRangeType},
  };
  for (const auto& n : noises) {
    if (n.typeEnabled) {
      if (n.type > 1) return false;  // 0 additive, 1 multiplicative
      n.noise->set_type(n.type == 0 ? Noise::noiseTypeAdditive : Noise::noiseTypeMultiplicative);
    }
    if (n.sigmaEnabled) {
      if (!within(n.sigma, 0, 360)) return false;
      n.noise->set_sigma(n.noise->type() == Noise::noiseTypeAdditive ? radians(n.sigma) : n.sigma);
    }
  }

  const struct {
    pb::DriftInfo* drift;
    bool sigmaEnabled;
    double sigma;
    bool rateEnabled;
    double rate;
  } drifts[] = {
      {sensor.mutable_driftazimuth(), r.DriftAzimuthGaussianSigmaDefined != 0,
       r.DriftAzimuthGaussianSigma, r.DriftAzimuthUnidirectionalRateDefined != 0,
       r.DriftAzimuthUnidirectionalRate},
      {sensor.mutable_driftelevation(), r.DriftElevationGaussianSigmaDefined != 0,
       r.DriftElevationGaussianSigma, r.DriftElevationUnidirectionalRateDefined != 0,
       r.DriftElevationUnidirectionalRate},
      {sensor.mutable_driftrange(), r.DriftRangeGaussianSigmaDefined != 0,
       r.DriftRangeGaussianSigma, r.DriftRangeUnidirectionalRateDefined != 0,
       r.DriftRangeUnidirectionalRate},
  };
  for (const auto& d : drifts) {
    if (d.sigmaEnabled) {
      if (!within(d.sigma, 0, 100)) return false;
      d.drift->set_sigma(radians(d.sigma));
    }
    if (d.rateEnabled) {
      if (!within(d.rate, -100, 100)) return false;
      d.drift->set_driftrate(radians(d.rate));
    }
  }
  return true;
}

// Whether any value the record enables is NaN or infinite in `sensor`.
bool enabledValueNotFinite(const pb::ScannerSensor& s, const Record& r) {
  const pb::Pose& pose = s.sensorbase().relativepose();
  const struct {
    bool enabled;
    double stored;
  } values[] = {
      {r.LocationXDefined != 0, pose.position().x()},
      {r.LocationYDefined != 0, pose.position().y()},
      {r.LocationZDefined != 0, pose.position().z()},
      {r.OrientationRollDefined != 0, pose.orientation().roll()},
      {r.OrientationPitchDefined != 0, pose.orientation().pitch()},
      {r.OrientationYawDefined != 0, pose.orientation().yaw()},
      {r.RangeDefined != 0, s.defaultbeaminfo().range()},
      {r.NoiseAzimuthIlluminationDefined != 0, s.noiseazimuthillumination().sigma()},
      {r.NoiseElevationIlluminationDefined != 0, s.noiseelevationillumination().sigma()},
      {r.NoiseAzimuthReflectionDefined != 0, s.noiseazimuthreflection().sigma()},
      {r.NoiseElevationReflectionDefined != 0, s.noiseelevationreflection().sigma()},
      {r.NoiseRangeDefined != 0, s.noiserangereflection().sigma()},
      {r.DriftAzimuthGaussianSigmaDefined != 0, s.driftazimuth().sigma()},
      {r.DriftAzimuthUnidirectionalRateDefined != 0, s.driftazimuth().driftrate()},
      {r.DriftElevationGaussianSigmaDefined != 0, s.driftelevation().sigma()},
      {r.DriftElevationUnidirectionalRateDefined != 0, s.driftelevation().driftrate()},
      {r.DriftRangeGaussianSigmaDefined != 0, s.driftrange().sigma()},
      {r.DriftRangeUnidirectionalRateDefined != 0, s.driftrange().driftrate()},
  };
  for (const auto& value : values) {
    if (value.enabled && !std::isfinite(value.stored)) return true;
  }
  return false;
}

bool sameValue(double first, double second) {
  return std::memcmp(&first, &second, sizeof first) == 0 ||
         (std::isnan(first) && std::isnan(second));
}
bool sameValue(std::uint32_t first, std::uint32_t second) { return first == second; }

// A replayed record holds every recorded value, and each flag as 0 or 1.
bool replaysAs(const Record& replayed, const Record& recorded) {
#define VELORIN_TA_SAME(name)                                            \
  if (replayed.name##Defined != (recorded.name##Defined != 0 ? 1 : 0) || \
      !sameValue(replayed.name, recorded.name))                          \
    return false;
  VELORIN_TA_VALUES(VELORIN_TA_SAME)
#undef VELORIN_TA_SAME
  return true;
}

// The index of the lidar entry the unit's key selects: the first whose scanner settings hold a
// sensor base with the unique id set to 22; -1 when none does.
int selectedLidar(const pb::LidarModel& model) {
  for (int i = 0; i < model.sensor_size(); ++i) {
    const pb::LidarSensor& lidar = model.sensor(i);
    if (lidar.has_scannersensor() && lidar.scannersensor().has_sensorbase() &&
        lidar.scannersensor().sensorbase().has_uniqueid() &&
        lidar.scannersensor().sensorbase().uniqueid() == kLidarId) {
      return i;
    }
  }
  return -1;
}

enum class RunKind { kRecord, kCompare, kReplay };

void run(const Input& input, RunKind kind, const std::string& testData,
         replay::CompareTestReport& report) {
  ovixio::DataProvider provider;
  auto lidars = std::make_unique<pb::LidarModel>();
  for (std::int32_t id : {21, kLidarId, 23}) {
    pb::SensorBase* base = lidars->add_sensor()->mutable_scannersensor()->mutable_sensorbase();
    base->set_uniqueid(id);
    base->set_name("Lidar_" + std::to_string(id));
  }
  provider.addDataObject(kModelName, std::move(lidars));
  try {
    const ovixio::DataInterface host = provider.openInterface(
        kModelName, "sensor:scannersensor.sensorBase.uniqueID=22/scannersensor", false, true);
    provider.write(host, input.sensorBytes);
  } catch (const std::runtime_error&) {
    // Bytes that do not parse: the lidar keeps its settings.
  }
  const auto& model = dynamic_cast<const pb::LidarModel&>(provider.getDataObject(kModelName));

  auto io = std::make_unique<sensors::LidarTestAutomation>("Lidar_22_TA");
  io->setDataProvider(&provider);
  scannersensor::ScannerSensorTAReplay unit(std::move(io));
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kLidarId);
  unit.initializeRuntime(parameters, "");
  if (kind == RunKind::kReplay) {
    unit.initializeReplay(testData);
  } else {
    unit.initializeCompareTest(testData, kind == RunKind::kCompare, &report);
  }

  for (const Record& record : input.records) {
    const pb::LidarModel before = model;
    const std::string beforeBytes = before.SerializeAsString();
    // A port of its own, exactly one record long; a replay run hands the unit an empty one.
    auto port = std::make_unique<Record>(kind == RunKind::kReplay ? Record{} : record);
    const std::vector<void*> ports{port.get()};
    bool accepted = true;
    try {
      unit.update(ports);
    } catch (const std::runtime_error&) {
      accepted = false;
    }
    if (kind == RunKind::kReplay) {
      FUZZ_CHECK(replaysAs(*port, record), "the replayed record differs from the recorded one");
    }

    // What the rules give for the record the unit saw.
    const int selected = selectedLidar(before);
    pb::LidarModel expected = before;
    const bool allowed =
        selected >= 0 &&
        applyRules(*expected.mutable_sensor(selected)->mutable_scannersensor(), *port);
    FUZZ_CHECK(accepted == allowed,
               accepted ? "a step the rules refuse was accepted" : "an allowed step failed");
    if (!accepted) {
      FUZZ_CHECK(model.SerializeAsString() == beforeBytes, "a refused step changed the model");
      continue;
    }
    FUZZ_CHECK(!enabledValueNotFinite(model.sensor(selected).scannersensor(), *port),
               "a NaN or infinity reached the model");
    FUZZ_CHECK(model.SerializeAsString() == expected.SerializeAsString(),
               "the model is not what the rules give:\n" + model.DebugString() + "expected\n" +
                   expected.DebugString());
  }
  unit.finalize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = fuzzsupport::silenceProtobufLog();
  (void)quiet;
  static const fuzzsupport::ScratchFile testData("lidar-ta-run.txt");
  fuzzsupport::ByteReader reader(data, size);
  const Input input = inputOf(reader);

  replay::CompareTestReport report;
  run(input, RunKind::kRecord, testData.path(), report);
  run(input, RunKind::kCompare, testData.path(), report);
  FUZZ_CHECK(report.passed(), "the same inputs compare unequal:\n" + report.toString());
  run(input, RunKind::kReplay, testData.path(), report);
  return 0;
}
