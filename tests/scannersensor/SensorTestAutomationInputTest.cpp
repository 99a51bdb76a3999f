#include "scannersensor/SensorTestAutomationInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "ovix/DataProvider.h"
#include "support/CommaDecimalLocale.h"
#include "velorin/ScannerSensorTA.h"

extern "C" {
std::size_t velorinTARecordSizeInC(void);
std::size_t velorinTARecordOffsetInC(int field);
}

namespace {

using scannersensor::applyDriftInput;
using scannersensor::applyNoiseInput;
using scannersensor::checkInputFinite;
using scannersensor::checkInputRange;
using Record = VELORIN_SCANNERSENSOR_TA;
using Noise = pb::ScannerSensor_NoiseInfo;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kModel = "test/scanners";

// The scanner-level IO over a data model of its own name, to show the hook is what is used.
class TestInput : public scannersensor::SensorTestAutomationInput {
 public:
  TestInput() : SensorTestAutomationInput("TA_1") {}
  std::string getDataModelName() const override { return kModel; }
};

ovixio::OvixIOParameters parametersOf(const std::vector<double>& values) {
  ovixio::OvixIOParameters parameters;
  for (double value : values) parameters.addValue(value);
  return parameters;
}

// The text of the std::runtime_error that `action` throws; fails the test when none is thrown.
template <class Action>
std::string errorOf(Action action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST(ScannerSensorTA, LayoutIsTheSameInC) {
  EXPECT_EQ(velorinTARecordSizeInC(), sizeof(Record));
  EXPECT_EQ(sizeof(Record), 328u);
  // Each flag, then its value: float64 values 8 bytes after their flag, uint32 types 4.
  const std::size_t offsets[] = {0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,
                                 96,  104, 112, 120, 128, 132, 136, 144, 152, 156, 160, 168,
                                 176, 180, 184, 192, 200, 204, 208, 216, 224, 228, 232, 240,
                                 248, 256, 264, 272, 280, 288, 296, 304, 312, 320};
  for (int field = 0; field < static_cast<int>(std::size(offsets)); ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(velorinTARecordOffsetInC(field), offsets[field]);
  }
  EXPECT_EQ(velorinTARecordOffsetInC(static_cast<int>(std::size(offsets))),
            static_cast<std::size_t>(-1));
}

TEST(CheckInputRange, AcceptsTheBoundsAndRefusesBeyondWithTheValuesWritten) {
  for (double accepted : {0.01, 1000.0, 0.5}) {
    SCOPED_TRACE(accepted);
    EXPECT_NO_THROW(checkInputRange(accepted, "Range", 0.01, 1000));
  }
  const struct {
    double value;
    const char* name;
    double min;
    double max;
    const char* message;
  } refused[] = {
      {0.009, "Range", 0.01, 1000,
       "Invalid input value: Range can not be set to 0.009. It should be between 0.01 and 1000.\n"},
      {1000.5, "Range", 0.01, 1000,
       "Invalid input value: Range can not be set to 1000.5. It should be between 0.01 and "
       "1000.\n"},
      {-100.5, "Drift rate", -100, 100,
       "Invalid input value: Drift rate can not be set to -100.5. It should be between -100 and "
       "100.\n"},
      // Six significant digits, the shorter of fixed and exponent notation.
      {123456789, "Noise input", 0, 360,
       "Invalid input value: Noise input can not be set to 1.23457e+08. It should be between 0 "
       "and 360.\n"},
      {-1e-7, "Drift sigma", 0, 100,
       "Invalid input value: Drift sigma can not be set to -1e-07. It should be between 0 and "
       "100.\n"},
      // Would pass both comparisons unnoticed.
      {kNaN, "Range", 0.01, 1000,
       "Invalid input value: Range can not be set to nan. It should be between 0.01 and 1000.\n"},
      {kInf, "Noise input", 0, 360,
       "Invalid input value: Noise input can not be set to inf. It should be between 0 and "
       "360.\n"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(errorOf([&] { checkInputRange(row.value, row.name, row.min, row.max); }),
              row.message);
  }
}

TEST(CheckInputRange, WritesNumbersTheSameInADecimalCommaLocale) {
  test_support::CommaDecimalLocale comma;
  if (!comma.available()) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_EQ(errorOf([] { checkInputRange(0.009, "Range", 0.01, 1000); }),
            "Invalid input value: Range can not be set to 0.009. It should be between 0.01 and "
            "1000.\n");
}

TEST(CheckInputFinite, RefusesNaNAndInfinitiesWithoutARange) {
  EXPECT_NO_THROW(checkInputFinite(-1e300, "LocationX"));
  const struct {
    double value;
    const char* message;
  } refused[] = {
      {kNaN, "Invalid input value: LocationX can not be set to nan.\n"},
      {kInf, "Invalid input value: LocationX can not be set to inf.\n"},
      {-kInf, "Invalid input value: LocationX can not be set to -inf.\n"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(errorOf([&] { checkInputFinite(row.value, "LocationX"); }), row.message);
  }
}

TEST(ApplyNoiseInput, TypeCountsFromZeroAndDecidesTheSigmaConversion) {
  const struct {
    const char* name;
    bool startMultiplicative;  // the noise's type before the input; else a fresh sub-message
    bool sigmaFlag;
    double sigma;
    bool typeFlag;
    std::uint32_t type;
    Noise::NoiseType expectedType;
    double expectedSigma;  // NaN: sigma stays absent
  } rows[] = {
      {"multiplicative keeps sigma", false, true, 10, true, 1, Noise::noiseTypeMultiplicative, 10},
      {"additive in radians", true, true, 10, true, 0, Noise::noiseTypeAdditive,
       0.17453292519943295},
      {"sigma only, current multiplicative", true, true, 10, false, 0,
       Noise::noiseTypeMultiplicative, 10},
      {"sigma only, fresh message is additive", false, true, 180, false, 1,
       Noise::noiseTypeAdditive, 3.141592653589793},
      {"type only", false, false, 10, true, 1, Noise::noiseTypeMultiplicative, kNaN},
      {"bounds accepted", false, true, 360, false, 0, Noise::noiseTypeAdditive, 6.283185307179586},
      {"no flag", true, false, 10, false, 0, Noise::noiseTypeMultiplicative, kNaN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Noise noise;
    if (row.startMultiplicative) noise.set_type(Noise::noiseTypeMultiplicative);
    applyNoiseInput(noise, row.sigmaFlag, row.sigma, row.typeFlag, row.type);
    EXPECT_EQ(noise.type(), row.expectedType);
    EXPECT_EQ(noise.has_type(), row.startMultiplicative || row.typeFlag);
    if (std::isnan(row.expectedSigma)) {
      EXPECT_FALSE(noise.has_sigma());
    } else {
      EXPECT_EQ(noise.sigma(), row.expectedSigma);
    }
  }
}

TEST(ApplyNoiseInput, RefusesTypesOtherThanZeroAndOne) {
  const struct {
    std::uint32_t type;
    bool sigmaFlag;
    double sigma;
    const char* message;
  } rows[] = {
      {2, false, 0, "Invalid input value: Noise type can not be set to 2.\n"},
      // type + 1 wraps to 0.
      {4294967295u, false, 0, "Invalid input value: Noise type can not be set to 4294967295.\n"},
      // The type is checked before the sigma.
      {7, true, -1, "Invalid input value: Noise type can not be set to 7.\n"},
      {0, true, 360.5,
       "Invalid input value: Noise input can not be set to 360.5. It should be between 0 and "
       "360.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    Noise noise;
    EXPECT_EQ(errorOf([&] { applyNoiseInput(noise, row.sigmaFlag, row.sigma, true, row.type); }),
              row.message);
    EXPECT_FALSE(noise.has_sigma());
  }
}

TEST(ApplyDriftInput, ConvertsSigmaAndRateToRadiansWithinTheirRanges) {
  pb::DriftInfo drift;
  drift.set_type(pb::driftTypeUnidirectional);
  applyDriftInput(drift, true, 90, true, -100);
  EXPECT_EQ(drift.sigma(), 1.5707963267948966);
  EXPECT_EQ(drift.driftrate(), -1.7453292519943295);
  EXPECT_EQ(drift.type(), pb::driftTypeUnidirectional);

  pb::DriftInfo untouched;
  applyDriftInput(untouched, false, 500, false, 500);
  EXPECT_FALSE(untouched.has_sigma() || untouched.has_driftrate() || untouched.has_type());

  const struct {
    double sigma;
    double rate;
    const char* message;
  } refused[] = {
      {100.5, 0,
       "Invalid input value: Drift sigma can not be set to 100.5. It should be between 0 and "
       "100.\n"},
      {-0.5, 0,
       "Invalid input value: Drift sigma can not be set to -0.5. It should be between 0 and "
       "100.\n"},
      {0, -100.5,
       "Invalid input value: Drift rate can not be set to -100.5. It should be between -100 and "
       "100.\n"},
      {0, kNaN,
       "Invalid input value: Drift rate can not be set to nan. It should be between -100 and "
       "100.\n"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.message);
    pb::DriftInfo target;
    EXPECT_EQ(errorOf([&] { applyDriftInput(target, true, row.sigma, true, row.rate); }),
              row.message);
  }
}

// A data model of lidars 21, 22 and 23 under the test IO's own data-model name.
class SensorTestAutomationInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto model = std::make_unique<pb::LidarModel>();
    for (int id : {21, 22, 23}) {
      model->add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_uniqueid(id);
    }
    provider.addDataObject(kModel, std::move(model));
    input.setDataProvider(&provider);
  }
  const pb::LidarModel& model() const {
    return dynamic_cast<const pb::LidarModel&>(provider.getDataObject(kModel));
  }

  ovixio::DataProvider provider;
  TestInput input;
  Record record{};
  std::vector<void*> ports{&record};
};

TEST_F(SensorTestAutomationInputTest, RegistersTheSensorOfTheTruncatedUniqueId) {
  const struct {
    std::vector<double> parameters;
    int sensorIndex;
  } rows[] = {{{22}, 1}, {{22.9}, 1}, {{23, 99}, 2}, {{21.5}, 0}};
  double x = 100;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.parameters.front());
    TestInput fresh;
    fresh.setDataProvider(&provider);
    fresh.initializeRuntime(parametersOf(row.parameters), "");
    ASSERT_EQ(fresh.getDataInterfaceIndex(), 0);
    // Read-write: the step's write reaches that sensor only.
    record.LocationXDefined = 1;
    record.LocationX = ++x;
    fresh.update(ports);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const auto& position = model().sensor(i).scannersensor().sensorbase().relativepose();
      EXPECT_EQ(position.position().x() == x, i == row.sensorIndex);
    }
  }
}

TEST_F(SensorTestAutomationInputTest, RefusesBadParametersAndRegistersNothing) {
  const struct {
    const char* name;
    std::vector<double> parameters;
    const char* message;  // null: any text
  } rows[] = {
      {"none", {}, "Invalid number of parameters given."},
      {"NaN id",
       {kNaN},
       "Invalid parameter value: unique id nan is not a finite number in the int32 range."},
      {"infinite id", {-kInf}, nullptr},
      {"id beyond int32", {2147483648.0}, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string message =
        errorOf([&] { input.initializeRuntime(parametersOf(row.parameters), ""); });
    if (row.message != nullptr) {
      EXPECT_EQ(message, row.message);
    }
    EXPECT_EQ(input.getDataInterfaceCount(), 0u);
    EXPECT_EQ(input.getDataInterfaceIndex(), -1);
  }
  // An id no sensor has is refused at the first step's read.
  TestInput other;
  other.setDataProvider(&provider);
  other.initializeRuntime(parametersOf({5}), "");
  EXPECT_THROW(other.update(ports), std::runtime_error);
}

TEST_F(SensorTestAutomationInputTest, RefusesAnythingButOnePortBlock) {
  input.initializeRuntime(parametersOf({22}), "");
  Record second{};
  const struct {
    std::vector<void*> ports;
    const char* message;
  } rows[] = {
      {{}, "SensorTestAutomationInput::update(): Expected 1 port. Got 0 instead"},
      {{&record, &second}, "SensorTestAutomationInput::update(): Expected 1 port. Got 2 instead"},
      {{nullptr}, "SensorTestAutomationInput::update(): No input port memory"},
  };
  const std::string before = model().SerializeAsString();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(errorOf([&] { input.update(row.ports); }), row.message);
    EXPECT_EQ(model().SerializeAsString(), before);
  }
}

TEST_F(SensorTestAutomationInputTest, NeedsADataProviderToStep) {
  input.initializeRuntime(parametersOf({22}), "");
  input.setDataProvider(nullptr);
  EXPECT_EQ(errorOf([&] { input.update(ports); }), "Data-provider not set");
}

TEST_F(SensorTestAutomationInputTest, IsAnInputIOThatDecoratesNothing) {
  EXPECT_EQ(input.getPriority(), 0);
  EXPECT_EQ(&input.getDecoratedObject(), &input);
  EXPECT_EQ(input.getClassName(), "TestInput");
  EXPECT_EQ(input.getUniqueName(), "TA_1");
  EXPECT_EQ(input.getDataInterfaceIndex(), -1);
  EXPECT_EQ(input.getSensor().ByteSizeLong(), 0u);
}

}  // namespace
