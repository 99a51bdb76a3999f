/*
 * Checks the import of KOR experiment files into a pb::LidarModel and into the encoded payload
 * handed back to the caller. Small experiments are built as text, written to a temporary file and
 * loaded through loadKORFile, while one larger sample is read from the test data directory.
 * Expected models are built by hand on top of importedLidar, which holds what a lidar gets
 * regardless of its attributes, and are compared as whole messages so that a missing or surplus
 * field shows up. Later tests cover defaults, settings, the reflection table, attachment points
 * and failures. The last one reuses a single importer, because model and payload behave
 * differently when an import is rejected.
 */
#include "lidar/LidarModelKORImporter.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/MessageEquality.h"
#include "support/TempDir.h"

namespace {

using test_support::expectEqualMessages;

// Expected angles are written as degrees times kPi / 180, so the degree value stays readable next
// to the radians the model holds.
constexpr double kPi = 3.141592653589793;

// VELORIN_TEST_DATA_DIR has to be defined by the build as a string.
const std::string kSampleFile = std::string(VELORIN_TEST_DATA_DIR) + "/SampleExperiment.kor";

// Writes the KOR text to a file and imports it with loadKORFile.
zel::Error importText(LidarModelKORImporter& importer, const std::string& text,
                      zel::EncodedData* encoded) {
  // Has to outlive the load below, which reads the file inside it.
  test_support::TempDir directory;
  const std::string fileName = directory.file("experiment.kor");
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before loadKORFile opens it.
  std::ofstream(fileName) << text;
  return importer.loadKORFile(fileName, encoded);
}

// An experiment whose actor carries one lidar with the given attributes, and
// the given extra elements under the root.
std::string lidarExperiment(const std::string& attributes, const std::string& extra = "") {
  // The actor's UniqueId of 1 is what tests using this text expect as the lidar's world object id.
  // The extra elements stand before the actors, and both arguments are pasted in as they are, so
  // callers supply well-formed XML.
  return "<Experiment>" + extra +
         "<Actors><Actor UniqueId=\"1\"><Sensors><Sensor type=\"LidarSensor\" " + attributes +
         " /></Sensors></Actor></Actors></Experiment>";
}

// What every imported lidar has whatever its element says: the sub-messages
// the scanner level always creates, the given field-of-view halves, and the
// lidar level's fixed settings.
pb::LidarSensor importedLidar(double left, double right, double bottom, double top) {
  pb::LidarSensor lidar;
  pb::ScannerSensor* scanner = lidar.mutable_scannersensor();
  // Calling a mutable_ accessor is enough to mark a sub-message as present, even if no field in it
  // is set. The bare calls here and below matter because an empty sub-message and an absent one
  // are different messages.
  scanner->mutable_sensorbase();
  pb::ScannerSensor::FieldOfView* fieldOfView = scanner->mutable_fieldofview();
  // The four halves arrive in radians. Left and right, like bottom and top, are separate values,
  // since the sample has lidars with unequal sides.
  fieldOfView->set_fovazimuthl(left);
  fieldOfView->set_fovazimuthr(right);
  fieldOfView->set_fovelevationb(bottom);
  fieldOfView->set_fovelevationt(top);
  scanner->mutable_driftazimuth();
  scanner->mutable_driftelevation();
  scanner->mutable_driftrange();
  scanner->mutable_noiseazimuthillumination();
  scanner->mutable_noiseelevationillumination();
  scanner->mutable_noiseazimuthreflection();
  scanner->mutable_noiseelevationreflection();
  scanner->mutable_noiserangereflection();
  // These flags stay true even if the file says false, which
  // LidarAlwaysComputesAndReportsWhateverTheFileSays checks.
  scanner->set_beamwidthsincludedinfieldofview(true);
  scanner->set_computeincidenceangle(true);
  scanner->set_computeenergyflux(true);
  scanner->set_computedopplervelocity(true);
  scanner->set_reportclosestobjectfirst(true);
  scanner->set_ormtechnologyfilter("DefaultORMTechnology");
  return lidar;
}

// The model of tests/data/SampleExperiment.kor.
pb::LidarModel sampleModel() {
  pb::LidarModel model;

  // Actor "EgoVehicle": the only "LidarSensor" of its three sensors.
  pb::LidarSensor* roof = model.add_sensor();
  *roof = importedLidar(57 * kPi / 180, 51 * kPi / 180, 38 * kPi / 180 * 0.5, 38 * kPi / 180 * 0.5);
  pb::ScannerSensor* scanner = roof->mutable_scannersensor();
  pb::SensorBase* base = scanner->mutable_sensorbase();
  base->set_uniqueid(11);
  base->set_worldobjectid(101);
  base->set_name("RoofLidar");
  base->set_description("Long-range roof lidar");
  pb::Vector3d* position = base->mutable_relativepose()->mutable_position();
  position->set_x(1.2);
  // A value of 0 is still set explicitly, as is false further down: for a field that tracks
  // presence, leaving the call out would describe a different message.
  position->set_y(0);
  position->set_z(1.85);
  pb::Orientation* orientation = base->mutable_relativepose()->mutable_orientation();
  orientation->set_roll(0 * kPi / 180);
  orientation->set_pitch(-3 * kPi / 180);
  orientation->set_yaw(90 * kPi / 180);
  base->set_visualize(true);
  base->set_annotate(false);
  base->mutable_beamcolor()->set_r(255);
  base->mutable_beamcolor()->set_g(128);
  base->mutable_beamcolor()->set_b(0);
  base->mutable_beamcolor()->set_a(96);
  base->set_fovazimuth(114 * kPi / 180);
  base->set_fovelevation(38 * kPi / 180);
  base->set_attachmentpointid(7);
  scanner->set_beamcounthorizontal(64);
  scanner->set_beamcountvertical(16);
  scanner->mutable_defaultbeaminfo()->set_type(pb::ScannerSensor::beamTypeEllipticalCone);
  scanner->mutable_defaultbeaminfo()->set_width(0.18 * kPi / 180);
  scanner->mutable_defaultbeaminfo()->set_height(0.09 * kPi / 180);
  scanner->mutable_defaultbeaminfo()->set_range(200);
  scanner->set_pencilbeamangle(0.11 * kPi / 180);
  scanner->set_scanpattern(pb::ScannerSensor::scanPatternArray);
  scanner->set_multiplesources(true);
  // The model holds a thousandth of these figures: 250 becomes 0.25 and 1.5 becomes 0.0015.
  scanner->set_horizontalsourcespacing(250.0 / 1000);
  scanner->set_verticalsourcespacing(1.5 / 1000);
  scanner->set_atmattenuation(0.02);
  scanner->set_maxdetectableobjects(3);
  scanner->set_overridebeams(false);
  scanner->set_actualbeamcount(1024);
  scanner->set_capturefrequency(20);
  scanner->set_sweepratescalefactor(2);
  scanner->set_inverthorizontalscandirection(false);
  scanner->set_invertverticalscandirection(true);
  scanner->set_scanmanner(pb::ScannerSensor::scanMannerArrayWise);
  scanner->set_scandirection(pb::ScannerSensor::scanDirectionVertical);
  scanner->mutable_driftazimuth()->set_type(pb::driftTypeGaussian);
  scanner->mutable_driftazimuth()->set_sigma(0.09 * kPi / 180);
  scanner->mutable_driftazimuth()->set_driftrate(0.11 * kPi / 180);
  scanner->mutable_driftelevation()->set_type(pb::driftTypeUnidirectional);
  scanner->mutable_driftelevation()->set_driftrate(0.18 * kPi / 180);
  // A drift type of none does not suppress the other two values; sigma and drift rate are still
  // expected.
  scanner->mutable_driftrange()->set_type(pb::driftTypeNone);
  scanner->mutable_driftrange()->set_sigma(0.03);
  scanner->mutable_driftrange()->set_driftrate(0.004);
  using Noise = pb::ScannerSensor::NoiseInfo;
  scanner->mutable_noiseazimuthillumination()->set_type(Noise::noiseTypeAdditive);
  scanner->mutable_noiseazimuthillumination()->set_sigma(0.17 * kPi / 180);
  scanner->mutable_noiseelevationillumination()->set_type(Noise::noiseTypeMultiplicative);
  // A multiplicative sigma is a plain factor and stays 0.02, whereas the additive angle sigma
  // above is converted from degrees to radians.
  scanner->mutable_noiseelevationillumination()->set_sigma(0.02);
  // Only the sigma is set here. The type stays absent, and the value is converted as an angle all
  // the same.
  scanner->mutable_noiseazimuthreflection()->set_sigma(0.09 * kPi / 180);
  scanner->mutable_noiseelevationreflection()->set_type(Noise::noiseTypeAdditive);
  scanner->mutable_noiseelevationreflection()->set_sigma(0.22 * kPi / 180);
  // Range noise is not an angle, so its sigma is taken unconverted although the type is additive.
  scanner->mutable_noiserangereflection()->set_type(Noise::noiseTypeAdditive);
  scanner->mutable_noiserangereflection()->set_sigma(0.03);
  scanner->set_angularcellsizeazimuth(0.36 * kPi / 180);
  scanner->set_angularcellsizeelevation(0.42 * kPi / 180);
  scanner->set_cellsizerange(0.05);
  scanner->set_ormfiltered(true);
  roof->set_atmospherictransmittanceperc(90);

  // Its nested line placement "TowedConeTrailer".
  pb::LidarSensor* trailer = model.add_sensor();
  *trailer = importedLidar(48 * kPi / 180 * 0.5, 48 * kPi / 180 * 0.5, 24 * kPi / 180 * 0.5,
                           24 * kPi / 180 * 0.5);
  scanner = trailer->mutable_scannersensor();
  base = scanner->mutable_sensorbase();
  base->set_uniqueid(21);
  base->set_worldobjectid(102);
  base->set_name("TrailerLidar");
  base->set_fovazimuth(48 * kPi / 180);
  base->set_fovelevation(24 * kPi / 180);
  // Only the beam type is expected; width, height and range stay unset.
  scanner->mutable_defaultbeaminfo()->set_type(pb::ScannerSensor::beamTypePencil);
  scanner->set_scanpattern(pb::ScannerSensor::scanPatternMatrix);
  scanner->set_overridebeams(true);
  scanner->set_inverthorizontalscandirection(false);
  scanner->set_invertverticalscandirection(false);

  // Sensor holder "Gantry".
  pb::LidarSensor* gantry = model.add_sensor();
  *gantry = importedLidar(92 * kPi / 180 * 0.5, 92 * kPi / 180 * 0.5, 12 * kPi / 180 * 0.5,
                          12 * kPi / 180 * 0.5);
  scanner = gantry->mutable_scannersensor();
  base = scanner->mutable_sensorbase();
  base->set_uniqueid(13);
  base->set_worldobjectid(500);
  base->set_name("GantryLidar");
  base->set_description("Overhead line scanner");
  // Only a position is set, so the pose has no orientation sub-message, unlike the roof lidar's.
  base->mutable_relativepose()->mutable_position()->set_x(0);
  base->mutable_relativepose()->mutable_position()->set_y(-3.5);
  base->mutable_relativepose()->mutable_position()->set_z(6);
  base->set_visualize(true);
  base->set_annotate(true);
  base->set_fovazimuth(92 * kPi / 180);
  base->set_fovelevation(12 * kPi / 180);
  scanner->set_beamcounthorizontal(360);
  scanner->set_beamcountvertical(1);
  scanner->mutable_defaultbeaminfo()->set_type(pb::ScannerSensor::beamTypePyramid);
  scanner->set_scanpattern(pb::ScannerSensor::scanPatternLine);
  scanner->set_multiplesources(false);
  scanner->set_horizontalsourcespacing(0);
  scanner->set_verticalsourcespacing(0);
  scanner->set_inverthorizontalscandirection(true);
  scanner->set_invertverticalscandirection(true);
  scanner->set_scanmanner(pb::ScannerSensor::scanMannerBeamWise);
  scanner->set_scandirection(pb::ScannerSensor::scanDirectionHorizontal);

  // Sensor holder "PortableTripod", which has no id.
  pb::LidarSensor* tripod = model.add_sensor();
  *tripod = importedLidar(0, 0, 0, 0);
  // With no id on the holder, worldObjectID is left unset and not written as 0.
  base = tripod->mutable_scannersensor()->mutable_sensorbase();
  base->set_uniqueid(14);
  base->set_name("TripodLidar");
  // Red, green and blue come without an alpha, which therefore stays absent; the roof lidar has
  // 96.
  base->mutable_beamcolor()->set_r(0);
  base->mutable_beamcolor()->set_g(255);
  base->mutable_beamcolor()->set_b(0);

  // Path "MergeLane", first in the file but last in the walk.
  pb::LidarSensor* path = model.add_sensor();
  *path = importedLidar(0, 0, 6 * kPi / 180, 23 * kPi / 180);
  scanner = path->mutable_scannersensor();
  base = scanner->mutable_sensorbase();
  base->set_uniqueid(15);
  base->set_worldobjectid(900);
  base->set_name("PathLidar");
  base->set_fovelevation(41 * kPi / 180);
  scanner->set_scanpattern(pb::ScannerSensor::scanPatternArray);
  scanner->set_multiplesources(true);
  scanner->set_inverthorizontalscandirection(false);
  scanner->set_invertverticalscandirection(false);
  scanner->mutable_driftrange()->set_type(pb::driftTypeUnidirectional);
  scanner->mutable_driftrange()->set_driftrate(0.001);
  scanner->mutable_noiserangereflection()->set_type(Noise::noiseTypeMultiplicative);
  scanner->mutable_noiserangereflection()->set_sigma(0.01);
  path->set_atmospherictransmittanceperc(97.5);

  // "LidarDesiredAccuracy" is percent.
  for (pb::LidarSensor& lidar : *model.mutable_sensor()) {
    lidar.mutable_scannersensor()->set_desiredaccuracy(5.0 / 100);
  }

  // Detection information in walk order; strings and integers only, so text is exact.
  const char kRest[] = R"(
    object {
      objectUniqueID: 101
      responseModel { technology: "DefaultORMTechnology" filename: "orm/passenger_car.orm" }
      responseModel { technology: "Lidar905nm" filename: "orm/passenger_car_905nm.orm" }
    }
    object {
      objectUniqueID: 102
      responseModel { technology: "DefaultORMTechnology" filename: "orm/traffic_cone.orm" }
    }
    object { objectUniqueID: 103 responseModel { } }
    object {
      objectUniqueID: 201
      responseModel { technology: "DefaultORMTechnology" filename: "orm/grass.orm" }
    }
    object {
      objectUniqueID: 202
      responseModel { technology: "DefaultORMTechnology" filename: "orm/tree.orm" }
    }
    object {
      objectUniqueID: 203
      responseModel { technology: "DefaultORMTechnology" filename: "orm/water.orm" }
    }
    object {
      objectUniqueID: 301
      responseModel { technology: "DefaultORMTechnology" filename: "orm/road.orm" }
    }
    object {
      objectUniqueID: 302
      responseModel { technology: "DefaultORMTechnology" filename: "orm/road.orm" }
    }
    object {
      objectUniqueID: 303
      responseModel { technology: "DefaultORMTechnology" filename: "orm/road_end.orm" }
    }
    object {
      objectUniqueID: 304
      responseModel { technology: "DefaultORMTechnology" filename: "orm/road.orm" }
    }
    object {
      objectUniqueID: 401
      responseModel { technology: "DefaultORMTechnology" filename: "orm/asphalt.orm" }
    }
    object {
      objectUniqueID: 403
      responseModel { technology: "DefaultORMTechnology" filename: "orm/sign.orm" }
    }
    object {
      objectUniqueID: 500
      responseModel { technology: "DefaultORMTechnology" filename: "orm/gantry.orm" }
    }
    targetReflectionProperties { targetTypeName: "Car" reflectionPercentage: 80 targetTypeId: 1 }
    targetReflectionProperties { targetTypeName: "Pedestrian" reflectionPercentage: 35.5 }
    targetReflectionProperties {
      targetTypeName: "Vegetation" reflectionPercentage: 12.5 targetTypeId: 4
    }
  )";
  // Merging adds to the sensors already in the model; ParseFromString would clear them first.
  // Object 103 keeps an empty responseModel, and the Pedestrian entry has no targetTypeId, so both
  // absences are part of the expected result.
  EXPECT_TRUE(google::protobuf::TextFormat::MergeFromString(kRest, &model));
  // The clipping distances belong to the model as a whole and not to single sensors.
  model.mutable_sensormodelbase()->set_farclippingdistance(250);
  model.mutable_sensormodelbase()->set_nearclippingdistance(0.2);
  return model;
}

TEST(LidarModelKORImporterTest, ImportsSampleExperimentInWalkOrder) {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const zel::Error error = importer.loadKORFile(kSampleFile, &encoded);
  // Stops here on failure, with the importer's message, since the comparisons below would only add
  // noise.
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();

  const pb::LidarModel expected = sampleModel();
  const pb::LidarModel& model = importer.model();
  // Sensor by sensor first, so a difference names the sensor.
  ASSERT_EQ(model.sensor_size(), expected.sensor_size());
  for (int i = 0; i < expected.sensor_size(); ++i) {
    SCOPED_TRACE(expected.sensor(i).scannersensor().sensorbase().name());
    expectEqualMessages(model.sensor(i), expected.sensor(i));
  }
  // Also covers what the loop leaves out: the objects with their response models, the reflection
  // table and the clipping distances.
  expectEqualMessages(model, expected);
}

TEST(LidarModelKORImporterTest, StoresTheModelEncodedAsProtobuf) {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  // Kind and payload start with foreign values, so the checks show that the import replaces both.
  encoded.setKind(7);
  *encoded.mutablePayload() = "left over from before";
  const zel::Error error = importer.loadKORFile(kSampleFile, &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();

  // 3 is the kind the importer gives a payload holding a serialized model.
  EXPECT_EQ(encoded.getKind(), 3);
  pb::LidarModel decoded;
  ASSERT_TRUE(decoded.ParseFromString(encoded.getPayload()));
  // Decoding and comparing messages, not bytes, keeps the test independent of how the fields
  // happen to be ordered in the payload.
  expectEqualMessages(decoded, importer.model());
  EXPECT_EQ(decoded.sensor_size(), 5);
}

// The first row turns the flags off and the second turns them on, yet both expect the same fixed
// settings from importedLidar. Only the transmittance follows the file.
TEST(LidarModelKORImporterTest, LidarAlwaysComputesAndReportsWhateverTheFileSays) {
  struct Row {
    const char* attributes;
    // No value means that the field must be absent, not that it is 0.
    std::optional<double> transmittance;
  };
  const Row rows[] = {
      {"BeamWidthsIncludedInFieldOfView=\"false\" ReportClosestObjectFirst=\"false\" "
       "CoherentSystem=\"false\" ORMPorts=\"false\" AtmosphericTransmittancePerc=\"90\"",
       90},
      {"BeamWidthsIncludedInFieldOfView=\"true\" ReportClosestObjectFirst=\"true\" "
       "CoherentSystem=\"true\" ORMPorts=\"true\" AtmosphericTransmittancePerc=\"\"",
       std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attributes);
    LidarModelKORImporter importer;
    zel::EncodedData encoded;
    const zel::Error error = importText(importer, lidarExperiment(row.attributes), &encoded);
    ASSERT_EQ(error.getCode(), 0) << error.getMessage();
    ASSERT_EQ(importer.model().sensor_size(), 1);

    pb::LidarSensor expected = importedLidar(0, 0, 0, 0);
    // Comes from the UniqueId of the actor in lidarExperiment.
    expected.mutable_scannersensor()->mutable_sensorbase()->set_worldobjectid(1);
    if (row.transmittance) expected.set_atmospherictransmittanceperc(*row.transmittance);
    expectEqualMessages(importer.model().sensor(0), expected);
  }
}

TEST(LidarModelKORImporterTest, AppliesSensorSettingsToEveryLidar) {
  struct Row {
    const char* settings;
    // Holds the fraction, not the percentage: 5 in the file becomes 0.05 and 12.5 becomes 0.125.
    std::optional<double> accuracy;
    // A text that names no field still expects the message to be present, which is what a
    // SensorSettings element without clipping distances gives.
    const char* sensorModelBase;  // text of the expected message; null: absent
  };
  const Row rows[] = {
      {"<SensorSettings LidarDesiredAccuracy=\"5\" />", 5.0 / 100, ""},
      {"<SensorSettings LidarDesiredAccuracy=\"12.5\" LidarFarClippingDistance=\"300\" />",
       12.5 / 100, "farClippingDistance: 300"},
      {"<SensorSettings LidarNearClippingDistance=\"0.5\" LidarFarClippingDistance=\"80\" />",
       std::nullopt, "nearClippingDistance: 0.5 farClippingDistance: 80"},
      {"<SensorSettings LidarDesiredAccuracy=\"\" />", std::nullopt, ""},
      {"", std::nullopt, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    // Settings first in the file, a lidar on an actor and one on a path.
    const std::string text =
        std::string("<Experiment>") + row.settings +
        "<Paths><Path UniqueId=\"9\"><Sensors><Sensor type=\"LidarSensor\" id=\"P\" />"
        "</Sensors></Path></Paths>"
        "<Actors><Actor UniqueId=\"1\"><Sensors><Sensor type=\"LidarSensor\" id=\"A\" />"
        "<Sensor type=\"OtherSensor\" id=\"O\" /></Sensors></Actor></Actors></Experiment>";
    LidarModelKORImporter importer;
    zel::EncodedData encoded;
    const zel::Error error = importText(importer, text, &encoded);
    ASSERT_EQ(error.getCode(), 0) << error.getMessage();

    const pb::LidarModel& model = importer.model();
    // Three sensors are in the text; the one of type OtherSensor is skipped.
    ASSERT_EQ(model.sensor_size(), 2);
    // The path comes first in the text, but actors are walked before paths, so A precedes P.
    EXPECT_EQ(model.sensor(0).scannersensor().sensorbase().name(), "A");
    EXPECT_EQ(model.sensor(1).scannersensor().sensorbase().name(), "P");
    for (const pb::LidarSensor& lidar : model.sensor()) {
      // Presence is checked apart from the value, because an unset accuracy also reads as 0.
      EXPECT_EQ(lidar.scannersensor().has_desiredaccuracy(), row.accuracy.has_value());
      EXPECT_EQ(lidar.scannersensor().desiredaccuracy(), row.accuracy.value_or(0));
    }
    EXPECT_EQ(model.has_sensormodelbase(), row.sensorModelBase != nullptr);
    if (row.sensorModelBase != nullptr) {
      pb::SensorModelBase expected;
      // ParseFromString clears its target and fails on a misspelt field, so a mistake in a row
      // stops the test here.
      ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.sensorModelBase, &expected));
      expectEqualMessages(model.sensormodelbase(), expected);
    }
  }
}

// The element alone is enough: it has no attributes and the experiment has no lidar, yet the model
// gets an empty sensorModelBase.
TEST(LidarModelKORImporterTest, SensorSettingsWithoutLidarsStillCreateSensorModelBase) {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const zel::Error error =
      importText(importer, "<Experiment><SensorSettings /></Experiment>", &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();
  pb::LidarModel expected;
  expected.mutable_sensormodelbase();
  expectEqualMessages(importer.model(), expected);
}

// Three of the eight items survive: Car with 80, the nameless type 3 with 20.25, and Bike with 42.
// The others drop out because the sensor type is RadarSensor, because it is spelt in lower case,
// or because the value, the key or the tuple within the key is missing. None of these counts as an
// error.
TEST(LidarModelKORImporterTest, ReadsReflectionTableForLidarsOnly) {
  const char kText[] = R"(<Experiment><VelorinObjectTypeSettings><ObjectProperties>
  <item>
    <key><SensorObjectTuple SensorType="LidarSensor" VelorinObjectType="Car" VelorinObjectTypeId="1" /></key>
    <value><double>80</double></value>
  </item>
  <item>
    <key><SensorObjectTuple SensorType="RadarSensor" VelorinObjectType="Car" VelorinObjectTypeId="1" /></key>
    <value><double>12</double></value>
  </item>
  <item>
    <key><SensorObjectTuple SensorType="lidarsensor" VelorinObjectType="Car" /></key>
    <value><double>13</double></value>
  </item>
  <item><key><SensorObjectTuple SensorType="LidarSensor" VelorinObjectType="Truck" /></key></item>
  <item><value><double>14</double></value></item>
  <item><key /><value><double>15</double></value></item>
  <item>
    <key><SensorObjectTuple SensorType="LidarSensor" VelorinObjectTypeId="3" /></key>
    <value><double>20.25</double></value>
  </item>
  <item>
    <key><SensorObjectTuple SensorType="LidarSensor" VelorinObjectType="Bike" /></key>
    <value><double>42</double></value>
  </item>
</ObjectProperties></VelorinObjectTypeSettings></Experiment>)";
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const zel::Error error = importText(importer, kText, &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();

  // The entries keep the order of the file, which is why the presence checks below can address
  // Bike as 2 and the nameless type as 1.
  pb::LidarModel expected;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      R"(targetReflectionProperties { targetTypeName: "Car" reflectionPercentage: 80 targetTypeId: 1 }
         targetReflectionProperties { targetTypeName: "" reflectionPercentage: 20.25 targetTypeId: 3 }
         targetReflectionProperties { targetTypeName: "Bike" reflectionPercentage: 42 })",
      &expected));
  expectEqualMessages(importer.model(), expected);
  // Presence matters here: an absent id and an id of 0 differ on the wire.
  EXPECT_FALSE(importer.model().targetreflectionproperties(2).has_targettypeid());
  // For the nameless type the rule is the reverse: the name is missing in the text but is still
  // set in the model.
  EXPECT_TRUE(importer.model().targetreflectionproperties(1).has_targettypename());
}

// Two kinds of failure are covered. A missing Experiment root gives 30011990, no message and a
// line on standard error. A number that cannot be converted gives 30011993 with a message and
// nothing on standard error. The kind and payload passed in must survive both.
TEST(LidarModelKORImporterTest, FailedImportLeavesEncodedDataUntouched) {
  const std::string reflection =
      R"(<VelorinObjectTypeSettings><ObjectProperties><item>
           <key><SensorObjectTuple SensorType="LidarSensor" VelorinObjectType="Car" /></key>
           <value>VALUE</value>
         </item></ObjectProperties></VelorinObjectTypeSettings>)";
  // Works on a copy, so the template can be used again for the next row. The search is
  // case-sensitive and thus finds the upper-case placeholder, not the value tag around it; 5 is
  // the placeholder's length.
  auto withReflection = [&](const std::string& value) {
    std::string settings = reflection;
    settings.replace(settings.find("VALUE"), 5, value);
    return lidarExperiment("", settings);
  };
  struct Row {
    const char* name;
    std::string text;
    int code;
    const char* message;  // part of the message; null: no message
    const char* standardError;
  };
  // The out-of-range rows hold well-formed numbers that do not fit: 4294967296 is 2 to the 32nd,
  // too large for a 32-bit int, and 1e400 exceeds the largest double, about 1.8e308. In the last
  // row the value element exists but holds no double, which is an error, while an item with no
  // value element at all is merely skipped, as the Truck entry of the reflection table test shows.
  const Row rows[] = {
      {"root in lower case", "<experiment><Actors /></experiment>", 30011990, nullptr,
       "Failed to find Experiment node in KOR file\n"},
      {"alpha not a number", lidarExperiment("BeamColor=\"1,2,3\" VisualizedAlpha=\"x\""), 30011993,
       "invalid stoi argument", ""},
      {"alpha out of range", lidarExperiment("VisualizedAlpha=\"4294967296\""), 30011993,
       "stoi argument out of range", ""},
      {"reflection not a number", withReflection("<double>abc</double>"), 30011993,
       "invalid stod argument", ""},
      {"reflection out of range", withReflection("<double>1e400</double>"), 30011993,
       "stod argument out of range", ""},
      {"reflection without double", withReflection(""), 30011993, "invalid stod argument", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LidarModelKORImporter importer;
    zel::EncodedData encoded;
    // Kind 7 differs from the 3 that a successful import stores, so an early write would be
    // noticed.
    encoded.setKind(7);
    *encoded.mutablePayload() = "sentinel";

    testing::internal::CaptureStderr();
    const zel::Error error = importText(importer, row.text, &encoded);
    // Ends the capture as well as returning the text, so only what the import itself prints is
    // compared.
    const std::string standardError = testing::internal::GetCapturedStderr();

    EXPECT_EQ(error.getCode(), row.code);
    EXPECT_EQ(error.hasMessage(), row.message != nullptr);
    // The null of a row without a message has to be replaced before the search, since a null
    // pointer must not be passed to find. For such a row the hasMessage check above is the one
    // that counts.
    EXPECT_NE(error.getMessage().find(row.message != nullptr ? row.message : ""), std::string::npos)
        << error.getMessage();
    EXPECT_EQ(standardError, row.standardError);
    EXPECT_EQ(encoded.getKind(), 7);
    EXPECT_EQ(encoded.getPayload(), "sentinel");
  }
}

// Attachment points are looked up by name among the items of the actor that carries the sensor. A
// name the actor does not list gives no id, even if another actor lists it.
TEST(LidarModelKORImporterTest, EachLidarTakesItsAttachmentPointFromItsOwnObject) {
  auto points = [](const std::string& items) {
    return "<AttachmentPointIds>" + items + "</AttachmentPointIds>";
  };
  auto point = [](const std::string& name, int id) {
    return "<item><key><string>" + name + "</string></key><value><int>" + std::to_string(id) +
           "</int></value></item>";
  };
  auto lidar = [](const std::string& at) {
    return "<Sensor type=\"LidarSensor\" CurrentAttachmentPoint=\"" + at + "\"/>";
  };
  // The first actor lists Front twice, as 7 and 99, and the first entry wins. The second actor has
  // a Front lidar but no list, so an id left over from the first would show up there. The third
  // maps Front to 5 and does not know Roof.
  const std::string text =
      "<Experiment><Actors>"
      "<Actor>" +
      points(point("Roof", 3) + point("Front", 7) + point("Front", 99)) + "<Sensors>" +
      lidar("Front") + lidar("Roof") + lidar("Rear") + lidar("Front") +
      "</Sensors></Actor>"
      "<Actor><Sensors>" +
      lidar("Front") +
      "</Sensors></Actor>"
      "<Actor>" +
      points(point("Front", 5)) + "<Sensors>" + lidar("Front") + lidar("Roof") +
      "</Sensors></Actor>"
      "</Actors></Experiment>";
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const zel::Error error = importText(importer, text, &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();
  // 0: no attachment point.
  const std::vector<int> expected = {7, 3, 0, 7, 0, 5, 0};
  // The first four entries belong to the first actor (Front, Roof, Rear, Front), the next to the
  // second, and the last two to the third.
  ASSERT_EQ(importer.model().sensor_size(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const pb::SensorBase& base =
        importer.model().sensor(static_cast<int>(i)).scannersensor().sensorbase();
    // An unknown name must leave the field absent. Checking the value alone would not tell this
    // from a stored 0, as both read as 0.
    EXPECT_EQ(base.has_attachmentpointid(), expected[i] != 0);
    EXPECT_EQ(base.attachmentpointid(), expected[i]);
  }
}

// The same importer and the same encoded data serve three imports in a row: the sample, a single
// lidar, and a document that is rejected.
TEST(LidarModelKORImporterTest, EveryImportStartsFromAnEmptyModel) {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  zel::Error error = importer.loadKORFile(kSampleFile, &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();
  // Five sensors make leftovers visible: a model that was not cleared would hold six after the
  // next import.
  ASSERT_EQ(importer.model().sensor_size(), 5);

  error = importText(importer, lidarExperiment("id=\"Second\""), &encoded);
  ASSERT_EQ(error.getCode(), 0) << error.getMessage();
  pb::LidarModel expected;
  *expected.add_sensor() = importedLidar(0, 0, 0, 0);
  pb::SensorBase* base = expected.mutable_sensor(0)->mutable_scannersensor()->mutable_sensorbase();
  base->set_worldobjectid(1);
  base->set_name("Second");
  expectEqualMessages(importer.model(), expected);
  // The payload was replaced, not appended to: parsing would merge the two.
  pb::LidarModel decoded;
  ASSERT_TRUE(decoded.ParseFromString(encoded.getPayload()));
  expectEqualMessages(decoded, expected);

  // A rejected document still clears the model; the stored payload stays.
  testing::internal::CaptureStderr();
  // The root is not an Experiment, so this fails with the same code as the lower-case root in the
  // failure test.
  error = importText(importer, "<Root />", &encoded);
  // The text is dropped, but the call is still needed to end the capture.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(error.getCode(), 30011990);
  expectEqualMessages(importer.model(), pb::LidarModel());
  // Parsing clears decoded first, so the match below comes from the payload of the second import
  // and not from the earlier parse.
  ASSERT_TRUE(decoded.ParseFromString(encoded.getPayload()));
  expectEqualMessages(decoded, expected);
}

}  // namespace
