/*
 * Builds one fully populated test-automation record and derives variants that differ from it only
 * in their Defined flags. Records are passed and returned by value, so a test can keep the full
 * record next to a variant and compare what each leads to. makeFullTARecord gives the starting
 * point, withFlags overwrites its flags, and withFlagsCleared is that step with 0.
 */
#pragma once

#include <cstdint>

#include "velorin/ScannerSensorTA.h"

namespace test_support {

// A test-automation record with every flag set and every value inside its range; the noise
// types alternate between additive (0) and multiplicative (1).
inline VELORIN_SCANNERSENSOR_TA makeFullTARecord() {
  // The braces value-initialise the record, so a member that is not assigned below does not hold
  // an indeterminate value.
  VELORIN_SCANNERSENSOR_TA r{};
  r.LocationXDefined = r.LocationYDefined = r.LocationZDefined = 1;
  r.LocationX = 2.5;
  r.LocationY = -0.75;
  r.LocationZ = 1.25;
  r.OrientationRollDefined = r.OrientationPitchDefined = r.OrientationYawDefined = 1;
  r.OrientationRoll = 45;
  r.OrientationPitch = -30;
  r.OrientationYaw = 90;
  r.RangeDefined = 1;
  r.Range = 150;
  // A noise quantity has two flags, one for its value and one for its type, and both must be set
  // for a complete entry.
  r.NoiseAzimuthIlluminationDefined = r.NoiseAziIlluTypeDefined = 1;
  r.NoiseAzimuthIllumination = 10;
  r.NoiseAziIlluType = 0;
  r.NoiseElevationIlluminationDefined = r.NoiseElevIlluTypeDefined = 1;
  r.NoiseElevationIllumination = 0.5;
  r.NoiseElevIlluType = 1;
  r.NoiseAzimuthReflectionDefined = r.NoiseAziReflectTypeDefined = 1;
  r.NoiseAzimuthReflection = 20;
  r.NoiseAziReflectType = 0;
  r.NoiseElevationReflectionDefined = r.NoiseElevReflectTypeDefined = 1;
  r.NoiseElevationReflection = 0.25;
  r.NoiseElevReflectType = 1;
  r.NoiseRangeDefined = r.NoiseRangeTypeDefined = 1;
  r.NoiseRange = 30;
  r.NoiseRangeType = 0;
  r.DriftAzimuthGaussianSigmaDefined = r.DriftAzimuthUnidirectionalRateDefined = 1;
  r.DriftAzimuthGaussianSigma = 1;
  // The unidirectional rates cover both signs (-2, 4, -100), while the sigmas stay positive.
  r.DriftAzimuthUnidirectionalRate = -2;
  r.DriftElevationGaussianSigmaDefined = r.DriftElevationUnidirectionalRateDefined = 1;
  r.DriftElevationGaussianSigma = 3;
  r.DriftElevationUnidirectionalRate = 4;
  r.DriftRangeGaussianSigmaDefined = r.DriftRangeUnidirectionalRateDefined = 1;
  r.DriftRangeGaussianSigma = 5;
  r.DriftRangeUnidirectionalRate = -100;
  return r;
}

// `r` with every flag set to `flag` and the values kept.
inline VELORIN_SCANNERSENSOR_TA withFlags(VELORIN_SCANNERSENSOR_TA r, std::uint8_t flag) {
  // These are the same 23 flags that makeFullTARecord sets. A flag added there has to be added
  // here too, or it would stay 1 in a record meant to be cleared.
  r.LocationXDefined = r.LocationYDefined = r.LocationZDefined = flag;
  r.OrientationRollDefined = r.OrientationPitchDefined = r.OrientationYawDefined = flag;
  r.RangeDefined = flag;
  r.NoiseAzimuthIlluminationDefined = r.NoiseAziIlluTypeDefined = flag;
  r.NoiseElevationIlluminationDefined = r.NoiseElevIlluTypeDefined = flag;
  r.NoiseAzimuthReflectionDefined = r.NoiseAziReflectTypeDefined = flag;
  r.NoiseElevationReflectionDefined = r.NoiseElevReflectTypeDefined = flag;
  r.NoiseRangeDefined = r.NoiseRangeTypeDefined = flag;
  r.DriftAzimuthGaussianSigmaDefined = r.DriftAzimuthUnidirectionalRateDefined = flag;
  r.DriftElevationGaussianSigmaDefined = r.DriftElevationUnidirectionalRateDefined = flag;
  r.DriftRangeGaussianSigmaDefined = r.DriftRangeUnidirectionalRateDefined = flag;
  return r;
}

// `r` with every flag 0 and the values kept.
inline VELORIN_SCANNERSENSOR_TA withFlagsCleared(const VELORIN_SCANNERSENSOR_TA& r) {
  // The copy is made when `r` is passed on by value, so the caller's record keeps its flags.
  // Range, for example, is still 150 in the result while RangeDefined is 0.
  return withFlags(r, 0);
}

}  // namespace test_support
