/*
 * Tests how a text file of timed sensor inputs becomes binary records and how its errors are
 * reported. The first test skips the file and converts schema messages straight to records, which
 * it compares byte by byte with records filled in by hand. The second writes small files, reads
 * them back, looks inputs up by time and sensor, and checks them against the sensors and step
 * times of a run. Errors must name the path, line and column, so whole messages are compared.
 */
#include "TestAutomationFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "lidarhost.pb.h"
#include "support/TempDir.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;

TEST(TestAutomationFile, EachGivenValueSetsItselfAndItsFlagOnly) {
  // Every value of the record, each with a value of its own.
  lidarhost::schema::TestAutomationInput input;
  // Reflection reaches the fields by index, so a field added to the schema is filled here too and
  // then needs its line in the expected record.
  const auto* descriptor = input.GetDescriptor();
  const auto* reflection = input.GetReflection();
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const auto* field = descriptor->field(i);
    if (field->name() == "uniqueID") continue;
    if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_UINT32) {
      // The index makes each value unique, so two mixed-up fields show: field 7 holds 7.5 if it is
      // a double, and field 9 holds 9 if it is an integer.
      reflection->SetUInt32(&input, field, static_cast<std::uint32_t>(i));
    } else {
      reflection->SetDouble(&input, field, 0.5 + i);
    }
  }
  Record expected{};
  // These are 0.5 plus the field indices 1 to 7, so the pointers below must keep the order of the
  // schema.
  const double values[] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  double* const positions[] = {&expected.LocationX,
                               &expected.LocationY,
                               &expected.LocationZ,
                               &expected.OrientationRoll,
                               &expected.OrientationPitch,
                               &expected.OrientationYaw,
                               &expected.Range};
  for (int i = 0; i < 7; ++i) *positions[i] = values[i];
  expected.LocationXDefined = expected.LocationYDefined = expected.LocationZDefined = 1;
  expected.OrientationRollDefined = expected.OrientationPitchDefined = 1;
  expected.OrientationYawDefined = expected.RangeDefined = 1;
  expected.NoiseAzimuthIlluminationDefined = 1, expected.NoiseAzimuthIllumination = 8.5;
  expected.NoiseAziIlluTypeDefined = 1, expected.NoiseAziIlluType = 9;
  expected.NoiseElevationIlluminationDefined = 1, expected.NoiseElevationIllumination = 10.5;
  expected.NoiseElevIlluTypeDefined = 1, expected.NoiseElevIlluType = 11;
  expected.NoiseAzimuthReflectionDefined = 1, expected.NoiseAzimuthReflection = 12.5;
  expected.NoiseAziReflectTypeDefined = 1, expected.NoiseAziReflectType = 13;
  expected.NoiseElevationReflectionDefined = 1, expected.NoiseElevationReflection = 14.5;
  expected.NoiseElevReflectTypeDefined = 1, expected.NoiseElevReflectType = 15;
  expected.NoiseRangeDefined = 1, expected.NoiseRange = 16.5;
  expected.NoiseRangeTypeDefined = 1, expected.NoiseRangeType = 17;
  expected.DriftAzimuthGaussianSigmaDefined = 1, expected.DriftAzimuthGaussianSigma = 18.5;
  expected.DriftAzimuthUnidirectionalRateDefined = 1;
  expected.DriftAzimuthUnidirectionalRate = 19.5;
  expected.DriftElevationGaussianSigmaDefined = 1, expected.DriftElevationGaussianSigma = 20.5;
  expected.DriftElevationUnidirectionalRateDefined = 1;
  expected.DriftElevationUnidirectionalRate = 21.5;
  expected.DriftRangeGaussianSigmaDefined = 1, expected.DriftRangeGaussianSigma = 22.5;
  expected.DriftRangeUnidirectionalRateDefined = 1, expected.DriftRangeUnidirectionalRate = 23.5;
  const Record full = lidarhost::TestAutomationFile::toRecord(input);
  // Comparing the bytes of the whole record also catches a flag or value that was set without
  // being named here.
  EXPECT_EQ(std::memcmp(&full, &expected, sizeof(Record)), 0);

  // One value given: its flag and value, the rest of the record zero.
  lidarhost::schema::TestAutomationInput one;
  // With a single field given, a flag that is set regardless of its input would show; the test
  // above, which gives them all, cannot tell.
  one.set_noiserangetype(1);
  Record onlyType{};
  onlyType.NoiseRangeTypeDefined = 1;
  onlyType.NoiseRangeType = 1;
  const Record single = lidarhost::TestAutomationFile::toRecord(one);
  EXPECT_EQ(std::memcmp(&single, &onlyType, sizeof(Record)), 0);
}

TEST(TestAutomationFile, FindsInputsByTimeAndSensorAndNamesBadOnes) {
  test_support::TempDir directory;
  const std::string path = directory.file("ta.txtpb");
  // The temporary stream closes at the end of the statement, so the text is on disk before read
  // opens the file. The later time stands first on purpose: lookup must not rely on steps in
  // ascending order.
  std::ofstream(path) << "step { time: 500 input { uniqueID: 12 Range: 25 } }\n"
                         "step { time: 0 input { uniqueID: 11 LocationX: 1 } }\n";
  const lidarhost::TestAutomationFile inputs = lidarhost::TestAutomationFile::read(path);
  EXPECT_EQ(inputs.getSensorIds(), (std::set<std::int32_t>{11, 12}));
  const auto* input = inputs.find(500, 12);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->record.RangeDefined, 1);
  EXPECT_EQ(input->record.Range, 25);
  // Only fields given in the text are listed, and uniqueID is not among them.
  ASSERT_EQ(input->values.size(), 1u);
  EXPECT_EQ(input->values[0].first, "Range");
  // Sensor 11 and time 500 both occur in the file, but not together, so the lookup must match the
  // pair.
  EXPECT_EQ(inputs.find(500, 11), nullptr);
  EXPECT_EQ(inputs.find(100, 12), nullptr);

  EXPECT_NO_THROW(inputs.check({11, 12}, {0, 500}));
  // The last argument excuses steps after the final time of the run: 500 lies beyond 100. It does
  // not excuse a gap, so with times 0 and 600 the step of 500 is still refused below.
  EXPECT_NO_THROW(inputs.check({11, 12}, {0, 100}, true)) << "the run ends before 500 ms";
  const struct {
    std::set<std::int32_t> ids;
    std::set<std::int64_t> times;
    bool runEndsEarly;
    const char* message;
  } checks[] = {
      {{11}, {0, 500}, false, ":1:18: no lidar sensor has the unique id 12"},
      {{11, 12}, {0, 100}, false, ":1:18: the run has no step of time 500"},
      {{11, 12}, {0, 600}, true, ":1:18: the run has no step of time 500"},
  };
  for (const auto& check : checks) {
    SCOPED_TRACE(check.message);
    try {
      inputs.check(check.ids, check.times, check.runEndsEarly);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), path + check.message);
    }
  }

  const struct {
    const char* text;
    const char* message;
  } files[] = {
      {"step { time: 1 input { uniqueID: 1 Range: \"far\" } }",
       ":1:43: Expected double, got: \"far\""},
      {"step { input { uniqueID: 1 } }", ":1:1: the step has no time"},
      {"step { time: 1 }\nstep { time: 1 }", ":2:8: a second step of time 1"},
      {"step { time: 1 input { Range: 3 } }", ":1:16: the input has no uniqueID"},
      {"step { time: 1 input { uniqueID: 2 } input { uniqueID: 2 } }",
       ":1:38: a second input of sensor 2 in the step"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.text);
    // Opening the stream again empties the file, so nothing of the previous case is left in it.
    std::ofstream(path) << file.text;
    try {
      lidarhost::TestAutomationFile::read(path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), path + file.message);
    }
  }
}

}  // namespace
