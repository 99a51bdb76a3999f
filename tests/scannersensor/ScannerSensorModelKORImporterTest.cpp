/*
 * Imports small KOR texts through a concrete importer and compares the protobuf messages it
 * produces with expected ones. Each text is written to a temporary file and loaded with
 * loadKORFile, which calls back into the importer's hooks; these collect sensors, detectables and
 * a trace of events. Most tests go through importSensor, which wraps one string of attributes in a
 * minimal experiment, and then check one group of fields from a table of rows. The last two tests
 * load whole experiments to check which objects are visited and in what order. Many checks look at
 * whether a field is set at all, not only at its value.
 */
#include "scannersensor/ScannerSensorModelKORImporter.h"

#include <google/protobuf/repeated_ptr_field.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/MessageEquality.h"
#include "support/TempDir.h"
#include "xmlutils/XmlUtils.h"

namespace {

using test_support::expectEqualMessages;

// The expected angles are written as value * kPi / 180, in that order. Some tests compare doubles
// exactly, and a different grouping could change the last bit.
constexpr double kPi = 3.141592653589793;

// The scanner level made concrete: every "Sensor" of an object is imported as
// a scanner sensor, and the hooks leave a trace of the order they ran in.
class RecordingImporter : public ScannerSensorModelKORImporter {
 public:
  // Empties all three collections together, so the trace and the messages belong to the same
  // import. Pointers handed out by Add are no longer valid afterwards.
  void clearModel() override {
    sensors.Clear();
    detectables.Clear();
    events.clear();
  }
  // Marks the kind and stores no data, since the tests read the collected messages directly.
  void encodeModel(zel::EncodedData* encoded) override {
    encoded->setKind(zel::EncodedData::kKindProtobuf);
  }
  void importSensorSettings(xmlNode*) override { events.push_back("SensorSettings"); }
  // The name is recorded before the sensors are read and also for objects without sensors, so
  // events shows every visited object in order of visit.
  void importObjectSensors(xmlNode* object) override {
    events.push_back(XmlUtils::xmlGetPropAsString(object, BAD_CAST "Name"));
    xmlNode* list = XmlUtils::xmlGetFirstChildNode(object, "Sensors");
    for (xmlNode* sensor = XmlUtils::xmlGetFirstChildNode(list, "Sensor"); sensor != nullptr;
         sensor = XmlUtils::xmlGetNextSimilarNode(sensor)) {
      // The message is added first and filled in place. Growing the repeated field later does not
      // move messages that are already in it.
      importScannerSensor(sensor, sensors.Add());
    }
  }
  void importObjectTypeSettings(xmlNode* settings) override {
    events.push_back("ObjectTypeSettings " + XmlUtils::xmlGetPropAsString(settings, BAD_CAST "id"));
  }
  // The repeated field owns the message and the caller fills it through the pointer. The number of
  // detectables is therefore the number of times the importer asked for one.
  pb::SensorDetectable* addSensorDetectable() override { return detectables.Add(); }

  google::protobuf::RepeatedPtrField<pb::ScannerSensor> sensors;
  google::protobuf::RepeatedPtrField<pb::SensorDetectable> detectables;
  std::vector<std::string> events;
};

// Writes the KOR text to a file and imports it with loadKORFile.
zel::Error importText(RecordingImporter& importer, const std::string& text) {
  // Must live until the import is done, because the file lies in this directory.
  test_support::TempDir directory;
  const std::string fileName = directory.file("experiment.kor");
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before loadKORFile opens it.
  std::ofstream(fileName) << text;
  zel::EncodedData encoded;
  return importer.loadKORFile(fileName, &encoded);
}

// Imports one sensor element with the given attributes, mounted on an actor.
pb::ScannerSensor importSensor(const std::string& attributes) {
  // Local to the call, so attributes of one row cannot leak into the next. The sensor is returned
  // by value because the importer and its messages end here.
  RecordingImporter importer;
  const zel::Error error =
      importText(importer, "<Experiment><Actors><Actor UniqueId=\"1\"><Sensors><Sensor " +
                               attributes + " /></Sensors></Actor></Actors></Experiment>");
  EXPECT_EQ(error.getCode(), 0) << error.getMessage();
  EXPECT_EQ(importer.sensors.size(), 1);
  // The checks above do not stop the function, so a failed import gets here with no sensor. An
  // empty message is returned then, and Get(0) is not called on an empty list.
  return importer.sensors.empty() ? pb::ScannerSensor() : importer.sensors.Get(0);
}

// A text that does not parse is reported together with its content, but the test goes on with
// whatever was read.
template <typename Message>
Message parseText(const std::string& text) {
  Message message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
  return message;
}

// A field read as "unset" (nullopt) or its value.
using FieldReader = std::function<std::optional<int>(const pb::ScannerSensor&)>;

// A field of the sensor itself.
template <typename Value>
FieldReader field(bool (pb::ScannerSensor::*has)() const, Value (pb::ScannerSensor::*get)() const) {
  // Captures the member pointers by value, so the reader outlives this call. Testing presence
  // first keeps an unset field apart from one explicitly set to its default.
  return [=](const pb::ScannerSensor& sensor) -> std::optional<int> {
    if (!(sensor.*has)()) return std::nullopt;
    return static_cast<int>((sensor.*get)());
  };
}

// A field of one of the sensor's sub-messages.
template <typename Message, typename Value>
FieldReader field(const Message& (pb::ScannerSensor::*parent)() const, bool (Message::*has)() const,
                  Value (Message::*get)() const) {
  // A sub-message that was never created reads as the default instance, on which no field is set.
  // A missing parent and a missing field therefore both give nullopt.
  return [=](const pb::ScannerSensor& sensor) -> std::optional<int> {
    const Message& message = (sensor.*parent)();
    if (!(message.*has)()) return std::nullopt;
    return static_cast<int>((message.*get)());
  };
}

// A base angle covers the full width, so a missing half gets 50% of it: FovAzimuth 60 gives 30
// degrees on each side. A half given explicitly is only converted to radians: FoVAzimuthL 10 stays
// 10 degrees and leaves the right half at 30. Base attributes are spelled Fov and halves FoV, and
// the difference in case matters.
TEST(ScannerSensorModelKORImporterTest, FieldOfViewHalvesFallBackToHalfTheBaseAngles) {
  struct Row {
    const char* attributes;
    double left, right, bottom, top;
  };
  const Row rows[] = {
      {"FovAzimuth=\"60\" FovElevation=\"20\"", 60 * kPi / 180 * 0.5, 60 * kPi / 180 * 0.5,
       20 * kPi / 180 * 0.5, 20 * kPi / 180 * 0.5},
      {"FovAzimuth=\"60\" FovElevation=\"20\" FoVAzimuthL=\"10\"", 10 * kPi / 180,
       60 * kPi / 180 * 0.5, 20 * kPi / 180 * 0.5, 20 * kPi / 180 * 0.5},
      {"FovAzimuth=\"60\" FoVAzimuthR=\"45\" FoVElevationB=\"3\" FoVElevationT=\"7\"",
       60 * kPi / 180 * 0.5, 45 * kPi / 180, 3 * kPi / 180, 7 * kPi / 180},
      // Without base angles the missing halves are 0, and still written.
      {"FoVElevationT=\"7\"", 0, 0, 0, 7 * kPi / 180},
      {"", 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const pb::ScannerSensor sensor = importSensor(row.attributes);
    pb::ScannerSensor::FieldOfView expected;
    expected.set_fovazimuthl(row.left);
    expected.set_fovazimuthr(row.right);
    expected.set_fovelevationb(row.bottom);
    expected.set_fovelevationt(row.top);
    // An unset field of view would read as an empty default message, so its presence is checked
    // first.
    ASSERT_TRUE(sensor.has_fieldofview());
    expectEqualMessages(sensor.fieldofview(), expected);
  }
}

// Only the direction attribute that goes with the scan pattern counts. In line mode a direction
// text that does not match exactly gives false for both flags; in array mode it leaves both unset.
// Another pattern, or none, leaves them unset as well. OverrideBeams "true" writes false to both
// in each case, even without a pattern.
TEST(ScannerSensorModelKORImporterTest, SweepDirectionFollowsScanPatternAndOverrideBeams) {
  struct Row {
    const char* attributes;
    // Has three states: true, false, and empty for a field that must not be written at all.
    std::optional<bool> invertHorizontal, invertVertical;
  };
  // Grid texts name the start corner first. "BottomLeft to TopRight" starts at the left, so
  // horizontal is not inverted, and at the bottom, so vertical is.
  const Row rows[] = {
      {"ScanPattern=\"LineMode\" SweepDirectionLine=\"Right to Left / Bottom to Top\"", true, true},
      {"ScanPattern=\"LineMode\" SweepDirectionLine=\"Left to Right / Top to Bottom\"", false,
       false},
      {"ScanPattern=\"LineMode\" SweepDirectionLine=\"right to left / bottom to top\"", false,
       false},
      {"ScanPattern=\"LineMode\" SweepDirectionGrid=\"BottomRight to TopLeft\"", {}, {}},
      {"ScanPattern=\"ArrayMode\" SweepDirectionLine=\"Right to Left / Bottom to Top\"", {}, {}},
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"TopLeft to BottomRight\"", false, false},
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"BottomLeft to TopRight\"", false, true},
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"TopRight to BottomLeft\"", true, false},
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"BottomRight to TopLeft\"", true, true},
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"bottomright to topleft\"", {}, {}},
      {"ScanPattern=\"MatrixMode\" SweepDirectionLine=\"Right to Left / Bottom to Top\" "
       "SweepDirectionGrid=\"BottomRight to TopLeft\"",
       {},
       {}},
      {"SweepDirectionLine=\"Right to Left / Bottom to Top\"", {}, {}},
      // Overridden beams are never swept in reverse, whatever the direction says.
      {"ScanPattern=\"ArrayMode\" SweepDirectionGrid=\"BottomLeft to TopRight\" "
       "OverrideBeams=\"true\"",
       false, false},
      {"ScanPattern=\"LineMode\" SweepDirectionLine=\"Right to Left / Bottom to Top\" "
       "OverrideBeams=\"true\"",
       false, false},
      {"ScanPattern=\"LineMode\" SweepDirectionLine=\"Right to Left / Bottom to Top\" "
       "OverrideBeams=\"false\"",
       true, true},
      {"OverrideBeams=\"true\"", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const pb::ScannerSensor sensor = importSensor(row.attributes);
    // Presence and value are checked separately, because an unset flag also reads as false and the
    // value alone would hide the difference.
    EXPECT_EQ(sensor.has_inverthorizontalscandirection(), row.invertHorizontal.has_value());
    EXPECT_EQ(sensor.has_invertverticalscandirection(), row.invertVertical.has_value());
    EXPECT_EQ(sensor.inverthorizontalscandirection(), row.invertHorizontal.value_or(false));
    EXPECT_EQ(sensor.invertverticalscandirection(), row.invertVertical.value_or(false));
  }
}

// Texts are matched with their exact case. An unmatched scan pattern or beam type is stored as the
// Unknown value, whereas an unmatched text for the other enumerations leaves the field unset. A
// missing attribute leaves each of them unset.
TEST(ScannerSensorModelKORImporterTest, EnumerationTextsMatchExactly) {
  using Scanner = pb::ScannerSensor;
  using Beam = pb::ScannerSensor::BeamInfo;
  using Noise = pb::ScannerSensor::NoiseInfo;
  // The readers have names so that several rows can share one, and so that a row can read a
  // different field from the one its attribute sets.
  const FieldReader scanPattern = field(&Scanner::has_scanpattern, &Scanner::scanpattern);
  const FieldReader beamType = field(&Scanner::defaultbeaminfo, &Beam::has_type, &Beam::type);
  const FieldReader scanManner = field(&Scanner::has_scanmanner, &Scanner::scanmanner);
  const FieldReader scanDirection = field(&Scanner::has_scandirection, &Scanner::scandirection);
  const FieldReader sources = field(&Scanner::has_multiplesources, &Scanner::multiplesources);
  const FieldReader driftAzimuth =
      field(&Scanner::driftazimuth, &pb::DriftInfo::has_type, &pb::DriftInfo::type);
  const FieldReader driftElevation =
      field(&Scanner::driftelevation, &pb::DriftInfo::has_type, &pb::DriftInfo::type);
  const FieldReader driftRange =
      field(&Scanner::driftrange, &pb::DriftInfo::has_type, &pb::DriftInfo::type);
  const FieldReader noiseAzimuthIllumination =
      field(&Scanner::noiseazimuthillumination, &Noise::has_type, &Noise::type);
  const FieldReader noiseElevationIllumination =
      field(&Scanner::noiseelevationillumination, &Noise::has_type, &Noise::type);
  const FieldReader noiseAzimuthReflection =
      field(&Scanner::noiseazimuthreflection, &Noise::has_type, &Noise::type);
  const FieldReader noiseElevationReflection =
      field(&Scanner::noiseelevationreflection, &Noise::has_type, &Noise::type);
  const FieldReader noiseRange =
      field(&Scanner::noiserangereflection, &Noise::has_type, &Noise::type);

  struct Row {
    const char* attributes;
    // Refers to one of the readers above, which must outlive the rows.
    const FieldReader& read;
    std::optional<int> expected;
  };
  // Some rows set one attribute and read a neighbouring field, such as DriftElevationType through
  // driftAzimuth, to show that the value does not land there too. The text "SliceWise" maps to the
  // array-wise manner, while "ArrayWise" is not recognised. BeamLength creates the beam message
  // but leaves its type unset. Source type is a flag, so it reads as 0 or 1.
  const Row rows[] = {
      {"ScanPattern=\"LineMode\"", scanPattern, Scanner::scanPatternLine},
      {"ScanPattern=\"ArrayMode\"", scanPattern, Scanner::scanPatternArray},
      {"ScanPattern=\"MatrixMode\"", scanPattern, Scanner::scanPatternMatrix},
      {"ScanPattern=\"linemode\"", scanPattern, Scanner::scanPatternUnknown},
      {"ScanPattern=\"\"", scanPattern, Scanner::scanPatternUnknown},
      {"", scanPattern, std::nullopt},
      {"BeamType=\"Pyramid\"", beamType, Scanner::beamTypePyramid},
      {"BeamType=\"Cone\"", beamType, Scanner::beamTypeCone},
      {"BeamType=\"Elliptical_Cone\"", beamType, Scanner::beamTypeEllipticalCone},
      {"BeamType=\"Pencil\"", beamType, Scanner::beamTypePencil},
      {"BeamType=\"cone\"", beamType, Scanner::beamTypeUnknown},
      {"BeamType=\"EllipticalCone\"", beamType, Scanner::beamTypeUnknown},
      {"BeamLength=\"80\"", beamType, std::nullopt},
      {"ScanManner=\"BeamWise\"", scanManner, Scanner::scanMannerBeamWise},
      {"ScanManner=\"SliceWise\"", scanManner, Scanner::scanMannerArrayWise},
      {"ScanManner=\"beamwise\"", scanManner, std::nullopt},
      {"ScanManner=\"ArrayWise\"", scanManner, std::nullopt},
      {"SensorSweepDirectionOrientation=\"Horizontal\"", scanDirection,
       Scanner::scanDirectionHorizontal},
      {"SensorSweepDirectionOrientation=\"Vertical\"", scanDirection,
       Scanner::scanDirectionVertical},
      {"SensorSweepDirectionOrientation=\"vertical\"", scanDirection, std::nullopt},
      {"SourceType=\"Single\"", sources, 0},
      {"SourceType=\"Multiple\"", sources, 1},
      {"SourceType=\"multiple\"", sources, std::nullopt},
      {"DriftAzimuthType=\"None\"", driftAzimuth, pb::driftTypeNone},
      {"DriftAzimuthType=\"Gaussian\"", driftAzimuth, pb::driftTypeGaussian},
      {"DriftAzimuthType=\"Unidirectional\"", driftAzimuth, pb::driftTypeUnidirectional},
      {"DriftAzimuthType=\"gaussian\"", driftAzimuth, std::nullopt},
      {"DriftElevationType=\"Gaussian\"", driftElevation, pb::driftTypeGaussian},
      {"DriftElevationType=\"Gaussian\"", driftAzimuth, std::nullopt},
      {"DriftRangeType=\"Unidirectional\"", driftRange, pb::driftTypeUnidirectional},
      {"NoiseAziIlluType=\"Additive\"", noiseAzimuthIllumination, Noise::noiseTypeAdditive},
      {"NoiseAziIlluType=\"Multiplicative\"", noiseAzimuthIllumination,
       Noise::noiseTypeMultiplicative},
      {"NoiseAziIlluType=\"additive\"", noiseAzimuthIllumination, std::nullopt},
      {"NoiseElevIlluType=\"Multiplicative\"", noiseElevationIllumination,
       Noise::noiseTypeMultiplicative},
      {"NoiseAziReflectType=\"Multiplicative\"", noiseAzimuthReflection,
       Noise::noiseTypeMultiplicative},
      {"NoiseElevReflectType=\"Multiplicative\"", noiseElevationReflection,
       Noise::noiseTypeMultiplicative},
      {"NoiseRangeType=\"Multiplicative\"", noiseRange, Noise::noiseTypeMultiplicative},
      {"NoiseRangeType=\"Multiplicative\"", noiseAzimuthIllumination, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    // Each row imports its own sensor, so a value from an earlier row cannot satisfy a later one.
    EXPECT_EQ(row.read(importSensor(row.attributes)), row.expected);
  }
}

// With "Multiple" sources a spacing is divided by 1000, so 250 becomes 0.25. With "Single", no
// source type or an unmatched text, the spacing is written as 0 whatever the file says. A spacing
// attribute that is missing leaves its field unset in every case.
TEST(ScannerSensorModelKORImporterTest, SourceSpacingIsMillimetresOnlyWithMultipleSources) {
  struct Row {
    const char* attributes;
    std::optional<double> horizontal, vertical;
  };
  const Row rows[] = {
      {"SourceType=\"Multiple\" MSourceHorizontalGridSpacing=\"250\" "
       "MSourceVerticalGridSpacing=\"1.5\"",
       250.0 / 1000, 1.5 / 1000},
      {"SourceType=\"Single\" MSourceHorizontalGridSpacing=\"250\" "
       "MSourceVerticalGridSpacing=\"125\"",
       0.0, 0.0},
      {"MSourceHorizontalGridSpacing=\"250\"", 0.0, std::nullopt},
      {"SourceType=\"multiple\" MSourceVerticalGridSpacing=\"125\"", std::nullopt, 0.0},
      {"SourceType=\"Multiple\"", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const pb::ScannerSensor sensor = importSensor(row.attributes);
    // Tells a spacing written as 0 from one never written, which the value checks below cannot do.
    EXPECT_EQ(sensor.has_horizontalsourcespacing(), row.horizontal.has_value());
    EXPECT_EQ(sensor.has_verticalsourcespacing(), row.vertical.has_value());
    EXPECT_EQ(sensor.horizontalsourcespacing(), row.horizontal.value_or(0));
    EXPECT_EQ(sensor.verticalsourcespacing(), row.vertical.value_or(0));
  }
}

// An additive sigma on an angle is itself an angle, so 0.11 degrees becomes about 0.00192 radians.
// A multiplicative sigma is a factor and stays 0.11. The type therefore has to be known when sigma
// is converted. Range noise is no angle and is kept as it is for both types.
TEST(ScannerSensorModelKORImporterTest, ConvertsOnlyAdditiveAngularNoiseToRadians) {
  using NoiseGetter = const pb::ScannerSensor::NoiseInfo& (pb::ScannerSensor::*)() const;
  // The rows refer to these by position, so the order here must not change without them.
  const NoiseGetter entries[] = {
      &pb::ScannerSensor::noiseazimuthillumination, &pb::ScannerSensor::noiseelevationillumination,
      &pb::ScannerSensor::noiseazimuthreflection, &pb::ScannerSensor::noiseelevationreflection,
      &pb::ScannerSensor::noiserangereflection};
  struct Row {
    const char* attributes;
    int entry;  // index into entries
    double sigma;
  };
  // The lower-case "multiplicative" is not recognised, so the entry stays additive and its sigma
  // is converted.
  const Row rows[] = {
      {"NoiseAziIlluType=\"Multiplicative\" NoiseAzimuthIllumination=\"0.11\"", 0, 0.11},
      {"NoiseAziIlluType=\"Additive\" NoiseAzimuthIllumination=\"0.11\"", 0, 0.11 * kPi / 180},
      // Without a type the entry keeps the schema's additive default.
      {"NoiseAzimuthIllumination=\"0.11\"", 0, 0.11 * kPi / 180},
      {"NoiseAziIlluType=\"multiplicative\" NoiseAzimuthIllumination=\"0.11\"", 0,
       0.11 * kPi / 180},
      {"NoiseElevationIllumination=\"0.17\"", 1, 0.17 * kPi / 180},
      {"NoiseElevIlluType=\"Multiplicative\" NoiseElevationIllumination=\"0.17\"", 1, 0.17},
      {"NoiseAzimuthReflection=\"0.33\"", 2, 0.33 * kPi / 180},
      {"NoiseAziReflectType=\"Multiplicative\" NoiseAzimuthReflection=\"0.33\"", 2, 0.33},
      {"NoiseElevationReflection=\"0.41\"", 3, 0.41 * kPi / 180},
      {"NoiseElevReflectType=\"Multiplicative\" NoiseElevationReflection=\"0.41\"", 3, 0.41},
      {"NoiseRange=\"0.09\"", 4, 0.09},
      {"NoiseRangeType=\"Additive\" NoiseRange=\"0.09\"", 4, 0.09},
      {"NoiseRangeType=\"Multiplicative\" NoiseRange=\"0.09\"", 4, 0.09},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const pb::ScannerSensor sensor = importSensor(row.attributes);
    for (int i = 0; i < 5; ++i) {
      const pb::ScannerSensor::NoiseInfo& noise = (sensor.*entries[i])();
      SCOPED_TRACE(i);
      // All five entries are checked for each row, so a sigma stored in the wrong one fails twice:
      // missing where expected and present where not.
      EXPECT_EQ(noise.has_sigma(), i == row.entry);
      EXPECT_EQ(noise.sigma(), i == row.entry ? row.sigma : 0);
    }
  }
}

// Sigma and rate are both converted for azimuth and elevation, and neither for range. No row gives
// a drift type, so unlike noise the conversion does not wait for one.
TEST(ScannerSensorModelKORImporterTest, ConvertsAngularDriftButNotRangeDrift) {
  using DriftGetter = const pb::DriftInfo& (pb::ScannerSensor::*)() const;
  const DriftGetter entries[] = {&pb::ScannerSensor::driftazimuth,
                                 &pb::ScannerSensor::driftelevation,
                                 &pb::ScannerSensor::driftrange};
  struct Row {
    const char* attributes;
    int entry;  // index into entries
    double sigma, rate;
  };
  const Row rows[] = {
      {"DriftAzimuthGaussianSigma=\"0.09\" DriftAzimuthUnidirectionalRate=\"0.17\"", 0,
       0.09 * kPi / 180, 0.17 * kPi / 180},
      {"DriftElevationGaussianSigma=\"0.09\" DriftElevationUnidirectionalRate=\"0.17\"", 1,
       0.09 * kPi / 180, 0.17 * kPi / 180},
      {"DriftRangeGaussianSigma=\"0.09\" DriftRangeUnidirectionalRate=\"0.17\"", 2, 0.09, 0.17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    const pb::ScannerSensor sensor = importSensor(row.attributes);
    // The type is left unset on purpose: the comparison covers the whole message, so a type
    // written by the importer would show as a difference.
    pb::DriftInfo expected;
    expected.set_sigma(row.sigma);
    expected.set_driftrate(row.rate);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The other two entries must equal an empty message, which shows that no value was stored
      // under a neighbouring drift.
      expectEqualMessages((sensor.*entries[i])(), i == row.entry ? expected : pb::DriftInfo());
    }
  }
}

// What a sensor element without attributes imports to.
pb::ScannerSensor alwaysPresentParts() {
  // Calling a mutable accessor is enough to make a sub-message present, even when nothing is set
  // in it. The tests build their expected messages on this, so a part the importer starts to write
  // for every sensor has to be added here.
  pb::ScannerSensor parts;
  parts.mutable_sensorbase();
  pb::ScannerSensor::FieldOfView* fieldOfView = parts.mutable_fieldofview();
  // Zero is set explicitly because a field holding 0 and an unset field are different messages.
  fieldOfView->set_fovazimuthl(0);
  fieldOfView->set_fovazimuthr(0);
  fieldOfView->set_fovelevationb(0);
  fieldOfView->set_fovelevationt(0);
  parts.mutable_driftazimuth();
  parts.mutable_driftelevation();
  parts.mutable_driftrange();
  parts.mutable_noiseazimuthillumination();
  parts.mutable_noiseelevationillumination();
  parts.mutable_noiseazimuthreflection();
  parts.mutable_noiseelevationreflection();
  parts.mutable_noiserangereflection();
  return parts;
}

// The default beam is missing from the expected parts, so a beam created without any beam
// attribute would fail the first comparison.
TEST(ScannerSensorModelKORImporterTest, SensorWithoutAttributesHasOnlyTheAlwaysPresentParts) {
  pb::ScannerSensor expected = alwaysPresentParts();
  expectEqualMessages(importSensor(""), expected);

  // Any one of the beam attributes creates the default beam, and only its field.
  expected.mutable_defaultbeaminfo()->set_range(80);
  expectEqualMessages(importSensor("BeamLength=\"80\""), expected);
}

// Whole messages are compared, so a flag that also changed some other field would be noticed.
// ORMPorts is the one attribute here that sets two fields.
TEST(ScannerSensorModelKORImporterTest, OutputFlagsAreStoredAsTheFileSays) {
  // At this level nothing overrides them (the lidar level does).
  using Set = std::function<void(pb::ScannerSensor&, bool)>;
  const struct {
    const char* attribute;
    Set set;
  } rows[] = {
      {"BeamWidthsIncludedInFieldOfView",
       [](pb::ScannerSensor& s, bool v) { s.set_beamwidthsincludedinfieldofview(v); }},
      {"ReportClosestObjectFirst",
       [](pb::ScannerSensor& s, bool v) { s.set_reportclosestobjectfirst(v); }},
      {"CoherentSystem", [](pb::ScannerSensor& s, bool v) { s.set_computedopplervelocity(v); }},
      {"ORMPorts",
       [](pb::ScannerSensor& s, bool v) {
         s.set_computeincidenceangle(v);
         s.set_computeenergyflux(v);
       }},
      {"ORMFiltered", [](pb::ScannerSensor& s, bool v) { s.set_ormfiltered(v); }},
  };
  for (const auto& row : rows) {
    // False is tested too because it must be stored explicitly, not left unset. The texts "True"
    // and "false" differ in case, so the capital letter has to be accepted.
    for (const bool value : {true, false}) {
      SCOPED_TRACE(std::string(row.attribute) + (value ? " true" : " false"));
      // Built anew for each value, so a flag set by an earlier row does not carry over.
      pb::ScannerSensor expected = alwaysPresentParts();
      row.set(expected, value);
      expectEqualMessages(
          importSensor(std::string(row.attribute) + "=\"" + (value ? "True" : "false") + "\""),
          expected);
    }
  }
}

// Of the seven actors only 5, 6 and 7 give a detectable: each has an id and a RAVSensorInfo
// directly inside its SensorInfo. The first four lack the id, the SensorInfo, its content or the
// right nesting.
TEST(ScannerSensorModelKORImporterTest, ImportsDetectionInformationOfObjectsWithAnId) {
  RecordingImporter importer;
  const zel::Error error = importText(importer, R"(<Experiment><Actors>
  <Actor Name="NoId">
    <SensorInfo><RAVSensorInfo DefaultORMFile="noid.orm" /></SensorInfo>
  </Actor>
  <Actor UniqueId="2" Name="NoSensorInfo" />
  <Actor UniqueId="3" Name="EmptySensorInfo"><SensorInfo /></Actor>
  <Actor UniqueId="4" Name="InfoOutsideSensorInfo"><RAVSensorInfo DefaultORMFile="x.orm" /></Actor>
  <Actor UniqueId="5" Name="Truck">
    <SensorInfo>
      <RAVSensorInfo DefaultORMFile="orm/truck.orm">
        <UserSpecifiedModels>
          <ORMFile TechnologyFilter="Lidar905nm" File="orm/truck_905nm.orm" />
          <ORMFile TechnologyFilter="Lidar1550nm" File="orm/truck_1550nm.orm" />
        </UserSpecifiedModels>
      </RAVSensorInfo>
    </SensorInfo>
  </Actor>
  <Actor UniqueId="6" Name="EmptyOrmFiles">
    <SensorInfo>
      <RAVSensorInfo>
        <UserSpecifiedModels><ORMFile /><ORMFile File="only_file.orm" /></UserSpecifiedModels>
      </RAVSensorInfo>
    </SensorInfo>
  </Actor>
  <Actor UniqueId="7" Name="BareInfo"><SensorInfo><RAVSensorInfo /></SensorInfo></Actor>
</Actors></Experiment>)");
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();

  // The default file comes first under a fixed technology name, followed by the user's files in
  // document order. Actor 6 has no default file and so no default entry, but its empty ORMFile
  // still gives an empty response model. Actor 7 shows that the information element alone is
  // enough for a detectable that holds just the id.
  const char* kExpected[] = {
      R"(objectUniqueID: 5
         responseModel { technology: "DefaultORMTechnology" filename: "orm/truck.orm" }
         responseModel { technology: "Lidar905nm" filename: "orm/truck_905nm.orm" }
         responseModel { technology: "Lidar1550nm" filename: "orm/truck_1550nm.orm" })",
      R"(objectUniqueID: 6 responseModel { } responseModel { filename: "only_file.orm" })",
      R"(objectUniqueID: 7)",
  };
  // Stops the test on a wrong count, because the loop below reads three elements by index.
  ASSERT_EQ(importer.detectables.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kExpected[i]);
    expectEqualMessages(importer.detectables.Get(i), parseText<pb::SensorDetectable>(kExpected[i]));
  }
}

// Each object is handled before the objects nested in it, whatever the order of the elements in
// the file: the truck's sensors stand after its line placements, yet TruckLidar comes first.
// Nested objects count only in the list meant for them, so NotInDirtSpots, NotInLinePlacements and
// WrongItemName leave no event.
TEST(ScannerSensorModelKORImporterTest, ImportsNestedObjectsAfterTheirParent) {
  RecordingImporter importer;
  const zel::Error error = importText(importer, R"(<Experiment>
  <VelorinObjectTypeSettings id="first" />
  <Actors>
    <Actor UniqueId="1" Name="Truck">
      <LinePlacements>
        <LinePlacementBase UniqueId="2" Name="ConeRow">
          <Sensors><Sensor id="ConeRowLidar" /></Sensors>
          <SensorInfo><RAVSensorInfo DefaultORMFile="cone.orm" /></SensorInfo>
          <LinePlacements><LinePlacementBase Name="ConeRowTail" /></LinePlacements>
          <DirtSpots><Dirt_x0020_Spots Name="ConeRowMud" /></DirtSpots>
        </LinePlacementBase>
        <Dirt_x0020_Spots Name="NotInDirtSpots" />
        <LinePlacementBase Name="SignRow" />
      </LinePlacements>
      <LinePlacementBase Name="NotInLinePlacements" />
      <DirtSpots><Dirt_x0020_Spots Name="TruckMud" /><DirtSpot Name="WrongItemName" /></DirtSpots>
      <Sensors><Sensor id="TruckLidar" /></Sensors>
      <SensorInfo><RAVSensorInfo DefaultORMFile="truck.orm" /></SensorInfo>
    </Actor>
    <Actor Name="Bus" />
  </Actors>
  <SensorSettings />
  <VelorinObjectTypeSettings id="second" />
</Experiment>)");
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();

  // The visit goes depth first: ConeRow is finished with its tail and mud before SignRow, and line
  // placements come before dirt spots. ConeRowTail has no id but is still visited. The settings
  // follow after all objects, although the first type settings element stands before the actors,
  // and the second such element is ignored.
  EXPECT_EQ(importer.events, (std::vector<std::string>{
                                 "Truck", "ConeRow", "ConeRowTail", "ConeRowMud", "SignRow",
                                 "TruckMud", "Bus", "SensorSettings", "ObjectTypeSettings first"}));
  ASSERT_EQ(importer.sensors.size(), 2);
  // The id attribute of a sensor element ends up as the name in its base.
  EXPECT_EQ(importer.sensors.Get(0).sensorbase().name(), "TruckLidar");
  EXPECT_EQ(importer.sensors.Get(1).sensorbase().name(), "ConeRowLidar");
  ASSERT_EQ(importer.detectables.size(), 2);
  // Detectables follow the same order, parent before nested object, and carry the id of the object
  // they were found in.
  EXPECT_EQ(importer.detectables.Get(0).objectuniqueid(), 1);
  EXPECT_EQ(importer.detectables.Get(1).objectuniqueid(), 2);
}

}  // namespace
