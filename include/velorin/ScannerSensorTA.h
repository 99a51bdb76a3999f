/*
 * Fixes the byte layout in which a host hands setting overrides to a lidar test-automation unit.
 * The host writes a value and raises its flag; a pair whose flag stays 0 has no effect, so the
 * zero-filled record that velorin_lidar_ta_create_ports appends changes no setting. The struct
 * spells out its padding, and the asserts after it pin every member to its offset. A change of
 * layout therefore stops the build, in C and C++ alike, instead of silently shifting data between
 * host and plug-in.
 */
#pragma once

/* Input record of a lidar test-automation unit's port: one record per step.
 *
 * 23 pairs of an enable flag and a value. A flag (the value's name followed
 * by Defined) is 0 to leave the setting alone and any other value to apply
 * the value. The layout is a contract with the host: 328 bytes,
 * little-endian, every field at its natural alignment, padding explicit and
 * carrying nothing. Plain C so that a host written in C can include it.
 * A NaN or infinite value whose flag is set fails the step, as does a value
 * outside the range given at its field or an orientation whose radians
 * overflow. */

#include <stddef.h>
#include <stdint.h>

#include "velorin/RecordAssert.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Two pair shapes make up the record: a flag, 7 padding bytes and a double take 16 bytes, and a
   flag, 3 padding bytes and a uint32_t take 8. With 18 pairs of the first shape and 5 of the
   second the size is 18 * 16 + 5 * 8 = 328. Every pair starts at a multiple of 8, so the offsets
   stay the same even on a platform that aligns double to 4 bytes inside a struct. */
typedef struct VELORIN_SCANNERSENSOR_TA {
  uint8_t LocationXDefined;
  /* Because the padding is a real member, a positional initialiser has to step over it: in {1,
     {0}, 2.5} the 2.5 reaches LocationX, while without the {0} it would land in the padding.
     Assigning by member name avoids this. */
  uint8_t Padding0[7];
  double LocationX; /* mounting position on the world object, metres */
  uint8_t LocationYDefined;
  uint8_t Padding1[7];
  double LocationY; /* metres */
  uint8_t LocationZDefined;
  uint8_t Padding2[7];
  double LocationZ; /* metres */
  /* Angles here are in degrees, unlike velorin_pose_t, which holds radians: a quarter turn is 90
     in this record and about 1.5708 in a pose. Do not copy values between the two without
     converting them. */
  uint8_t OrientationRollDefined;
  uint8_t Padding3[7];
  double OrientationRoll; /* degrees */
  uint8_t OrientationPitchDefined;
  uint8_t Padding4[7];
  double OrientationPitch; /* degrees */
  uint8_t OrientationYawDefined;
  uint8_t Padding5[7];
  double OrientationYaw; /* degrees */
  /* The lower limit is above 0, so the 0 of a zero-filled record is not a valid range. Raising
     this flag without also writing Range would fail the step. */
  uint8_t RangeDefined;
  uint8_t Padding6[7];
  double Range; /* beam range, metres, 0.01 to 1000 */
  /* Start of the noise block, at 7 * 16 = 112. Each of its five quantities takes 24 bytes, a
     16-byte sigma pair followed by an 8-byte type pair. */
  uint8_t NoiseAzimuthIlluminationDefined;
  uint8_t Padding7[7];
  double NoiseAzimuthIllumination; /* sigma, 0 to 360: degrees if additive, else a factor */
  /* The type has a flag of its own, so sigma and type can be overridden separately. If only the
     sigma is flagged, the type setting is left alone, and that type decides how the new number
     reads: 0.5 is half a degree when additive and a factor of 0.5 when multiplicative. Set both
     flags when the meaning must not depend on the earlier setting. */
  uint8_t NoiseAziIlluTypeDefined;
  /* Three bytes are enough here, because the uint32_t after them needs only 4-byte alignment: flag
     at 128, padding at 129 to 131, value at 132. */
  uint8_t Padding8[3];
  uint32_t NoiseAziIlluType; /* 0 = additive, 1 = multiplicative */
  uint8_t NoiseElevationIlluminationDefined;
  uint8_t Padding9[7];
  double NoiseElevationIllumination; /* as NoiseAzimuthIllumination */
  uint8_t NoiseElevIlluTypeDefined;
  uint8_t Padding10[3];
  uint32_t NoiseElevIlluType; /* as NoiseAziIlluType */
  /* The reflection settings repeat the illumination layout 48 bytes further on, with flags of
     their own; overriding one direction leaves the other as it is. */
  uint8_t NoiseAzimuthReflectionDefined;
  uint8_t Padding11[7];
  double NoiseAzimuthReflection; /* as NoiseAzimuthIllumination */
  uint8_t NoiseAziReflectTypeDefined;
  uint8_t Padding12[3];
  uint32_t NoiseAziReflectType; /* as NoiseAziIlluType */
  uint8_t NoiseElevationReflectionDefined;
  uint8_t Padding13[7];
  double NoiseElevationReflection; /* as NoiseAzimuthIllumination */
  uint8_t NoiseElevReflectTypeDefined;
  uint8_t Padding14[3];
  uint32_t NoiseElevReflectType; /* as NoiseAziIlluType */
  uint8_t NoiseRangeDefined;
  uint8_t Padding15[7];
  double NoiseRange; /* as NoiseAzimuthIllumination */
  uint8_t NoiseRangeTypeDefined;
  uint8_t Padding16[3];
  uint32_t NoiseRangeType; /* as NoiseAziIlluType */
  /* Start of the drift block, at 112 + 5 * 24 = 232. Its six pairs all hold doubles and have no
     type field, so they fill 6 * 16 = 96 bytes up to the end at 328. */
  uint8_t DriftAzimuthGaussianSigmaDefined;
  uint8_t Padding17[7];
  double DriftAzimuthGaussianSigma; /* degrees, 0 to 100 */
  /* A rate carries a sign while a sigma does not: -5 is accepted here but fails the step as
     DriftAzimuthGaussianSigma. */
  uint8_t DriftAzimuthUnidirectionalRateDefined;
  uint8_t Padding18[7];
  double DriftAzimuthUnidirectionalRate; /* degrees, -100 to 100 */
  uint8_t DriftElevationGaussianSigmaDefined;
  uint8_t Padding19[7];
  double DriftElevationGaussianSigma; /* degrees, 0 to 100 */
  uint8_t DriftElevationUnidirectionalRateDefined;
  uint8_t Padding20[7];
  double DriftElevationUnidirectionalRate; /* degrees, -100 to 100 */
  uint8_t DriftRangeGaussianSigmaDefined;
  uint8_t Padding21[7];
  double DriftRangeGaussianSigma; /* degrees, 0 to 100 */
  uint8_t DriftRangeUnidirectionalRateDefined;
  uint8_t Padding22[7];
  double DriftRangeUnidirectionalRate; /* degrees, -100 to 100 */
} VELORIN_SCANNERSENSOR_TA;

/* The size check also covers the tail, which no offset check can see: the last double starts at
   320 and must end the record at 328. A field appended after it would leave every offset intact
   and fail only here. */
VELORIN_RECORD_ASSERT(sizeof(VELORIN_SCANNERSENSOR_TA) == 328, "record is 328 bytes");
/* The offset checks compare names with positions, so swapping two pairs of equal size is caught
   too. They do not notice a member changed to another type of the same size and alignment, nor a
   changed unit or range; those need matching care on the host side. */
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationXDefined) == 0,
                      "LocationXDefined at 0");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding0) == 1, "Padding0 at 1");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationX) == 8, "LocationX at 8");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationYDefined) == 16,
                      "LocationYDefined at 16");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding1) == 17, "Padding1 at 17");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationY) == 24, "LocationY at 24");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationZDefined) == 32,
                      "LocationZDefined at 32");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding2) == 33, "Padding2 at 33");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, LocationZ) == 40, "LocationZ at 40");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationRollDefined) == 48,
                      "OrientationRollDefined at 48");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding3) == 49, "Padding3 at 49");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationRoll) == 56,
                      "OrientationRoll at 56");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationPitchDefined) == 64,
                      "OrientationPitchDefined at 64");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding4) == 65, "Padding4 at 65");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationPitch) == 72,
                      "OrientationPitch at 72");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationYawDefined) == 80,
                      "OrientationYawDefined at 80");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding5) == 81, "Padding5 at 81");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, OrientationYaw) == 88,
                      "OrientationYaw at 88");
/* An example of what an insertion does: one more 16-byte pair anywhere above would move
   RangeDefined from 96 to 112, and this check and all later offset checks would fail. */
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, RangeDefined) == 96, "RangeDefined at 96");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding6) == 97, "Padding6 at 97");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Range) == 104, "Range at 104");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthIlluminationDefined) == 112,
                      "NoiseAzimuthIlluminationDefined at 112");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding7) == 113, "Padding7 at 113");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthIllumination) == 120,
                      "NoiseAzimuthIllumination at 120");
/* From here the step between pairs alternates between 8 and 16 bytes: type flag at 128, next sigma
   flag at 136, its type flag at 152, and so on up to 232. */
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziIlluTypeDefined) == 128,
                      "NoiseAziIlluTypeDefined at 128");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding8) == 129, "Padding8 at 129");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziIlluType) == 132,
                      "NoiseAziIlluType at 132");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationIlluminationDefined) == 136,
                      "NoiseElevationIlluminationDefined at 136");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding9) == 137, "Padding9 at 137");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationIllumination) == 144,
                      "NoiseElevationIllumination at 144");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevIlluTypeDefined) == 152,
                      "NoiseElevIlluTypeDefined at 152");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding10) == 153, "Padding10 at 153");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevIlluType) == 156,
                      "NoiseElevIlluType at 156");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthReflectionDefined) == 160,
                      "NoiseAzimuthReflectionDefined at 160");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding11) == 161, "Padding11 at 161");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAzimuthReflection) == 168,
                      "NoiseAzimuthReflection at 168");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziReflectTypeDefined) == 176,
                      "NoiseAziReflectTypeDefined at 176");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding12) == 177, "Padding12 at 177");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseAziReflectType) == 180,
                      "NoiseAziReflectType at 180");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationReflectionDefined) == 184,
                      "NoiseElevationReflectionDefined at 184");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding13) == 185, "Padding13 at 185");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevationReflection) == 192,
                      "NoiseElevationReflection at 192");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevReflectTypeDefined) == 200,
                      "NoiseElevReflectTypeDefined at 200");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding14) == 201, "Padding14 at 201");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseElevReflectType) == 204,
                      "NoiseElevReflectType at 204");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeDefined) == 208,
                      "NoiseRangeDefined at 208");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding15) == 209, "Padding15 at 209");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRange) == 216, "NoiseRange at 216");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeTypeDefined) == 224,
                      "NoiseRangeTypeDefined at 224");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding16) == 225, "Padding16 at 225");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, NoiseRangeType) == 228,
                      "NoiseRangeType at 228");
/* The spacing is an even 16 bytes again from this pair to the last one, whose flag is at 232 + 5 *
   16 = 312. */
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthGaussianSigmaDefined) == 232,
                      "DriftAzimuthGaussianSigmaDefined at 232");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding17) == 233, "Padding17 at 233");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthGaussianSigma) == 240,
                      "DriftAzimuthGaussianSigma at 240");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthUnidirectionalRateDefined) ==
                          248,
                      "DriftAzimuthUnidirectionalRateDefined at 248");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding18) == 249, "Padding18 at 249");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftAzimuthUnidirectionalRate) == 256,
                      "DriftAzimuthUnidirectionalRate at 256");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationGaussianSigmaDefined) == 264,
                      "DriftElevationGaussianSigmaDefined at 264");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding19) == 265, "Padding19 at 265");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationGaussianSigma) == 272,
                      "DriftElevationGaussianSigma at 272");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationUnidirectionalRateDefined) ==
                          280,
                      "DriftElevationUnidirectionalRateDefined at 280");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding20) == 281, "Padding20 at 281");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftElevationUnidirectionalRate) == 288,
                      "DriftElevationUnidirectionalRate at 288");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeGaussianSigmaDefined) == 296,
                      "DriftRangeGaussianSigmaDefined at 296");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding21) == 297, "Padding21 at 297");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeGaussianSigma) == 304,
                      "DriftRangeGaussianSigma at 304");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeUnidirectionalRateDefined) ==
                          312,
                      "DriftRangeUnidirectionalRateDefined at 312");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, Padding22) == 313, "Padding22 at 313");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_TA, DriftRangeUnidirectionalRate) == 320,
                      "DriftRangeUnidirectionalRate at 320");
/* Offsets show only where a member starts, so the widths they rely on are stated directly. */
VELORIN_RECORD_ASSERT(sizeof(double) == 8 && sizeof(uint32_t) == 4, "field sizes");

#ifdef __cplusplus
}
#endif
