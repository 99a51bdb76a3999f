/* Compiled as C: the test-automation record header must stay a plain C header with the same
 * layout. */
#include <stddef.h>

#include "velorin/ScannerSensorTA.h"

size_t velorinTARecordSizeInC(void);
size_t velorinTARecordOffsetInC(int field);

size_t velorinTARecordSizeInC(void) { return sizeof(VELORIN_SCANNERSENSOR_TA); }

/* Offsets in the order of the record's fields, each flag before its value (padding left out). */
size_t velorinTARecordOffsetInC(int field) {
  static const size_t offsets[] = {
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationXDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationX),
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationYDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationY),
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationZDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, LocationZ),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationRollDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationRoll),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationPitchDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationPitch),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationYawDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, OrientationYaw),
      offsetof(VELORIN_SCANNERSENSOR_TA, RangeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, Range),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthIlluminationDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthIllumination),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziIlluTypeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziIlluType),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationIlluminationDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationIllumination),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevIlluTypeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevIlluType),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthReflectionDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthReflection),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziReflectTypeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziReflectType),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationReflectionDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationReflection),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevReflectTypeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevReflectType),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRange),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeTypeDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeType),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthGaussianSigmaDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthGaussianSigma),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthUnidirectionalRateDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthUnidirectionalRate),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationGaussianSigmaDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationGaussianSigma),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationUnidirectionalRateDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationUnidirectionalRate),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeGaussianSigmaDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeGaussianSigma),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeUnidirectionalRateDefined),
      offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeUnidirectionalRate),
  };
  return field >= 0 && (size_t)field < sizeof offsets / sizeof offsets[0] ? offsets[field]
                                                                          : (size_t)-1;
}
