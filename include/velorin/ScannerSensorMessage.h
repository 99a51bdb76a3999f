#pragma once

/* Detection record of a lidar unit's output port.
 *
 * The port is an array of these records without gaps, one per detected
 * object, written beam by beam; the records after the last detection of a
 * step are all zero bytes. The layout is a contract with the host: 136 bytes,
 * little-endian, every field at its natural alignment, padding explicit and
 * always zero. Plain C so that a host written in C can include it. */

#include <stddef.h>
#include <stdint.h>

#include "velorin/RecordAssert.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VELORIN_SCANNERSENSOR_MESSAGE {
  uint8_t Valid;          /* 1: the record holds a detection; 0: cleared */
  uint8_t Padding0[7];    /* always 0 */
  double Timestamp;       /* simulation time stamp of the step's result */
  uint32_t ActiveBeamID;  /* the beam's id; a negative id keeps its 32 bits (-1 reads 4294967295) */
  uint8_t Padding1[4];    /* always 0 */
  double Range;           /* distance to the object, metres */
  double DopplerVelocity; /* the object's Doppler velocity */
  double Theta;           /* detection azimuth, radians */
  double Phi;             /* detection elevation, radians */
  uint32_t TargetID;      /* the object's numerical id, its 32 bits as they are */
  uint32_t TargetTypeID;  /* the object's type id, its 32 bits as they are */
  double EnergyLoss;      /* return flux; -999 when the result carries none */
  double Alpha;           /* incidence azimuth, radians */
  double Beta;            /* incidence elevation, radians */
  double DopplerVelocityTranslationX;
  double DopplerVelocityTranslationY;
  double DopplerVelocityTranslationZ;
  double DopplerVelocityRotationX;
  double DopplerVelocityRotationY;
  double DopplerVelocityRotationZ;
} VELORIN_SCANNERSENSOR_MESSAGE;

VELORIN_RECORD_ASSERT(sizeof(VELORIN_SCANNERSENSOR_MESSAGE) == 136, "record is 136 bytes");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Valid) == 0, "Valid at 0");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Padding0) == 1, "padding at 1");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Timestamp) == 8, "Timestamp at 8");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, ActiveBeamID) == 16,
                      "ActiveBeamID at 16");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Padding1) == 20, "padding at 20");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Range) == 24, "Range at 24");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocity) == 32,
                      "DopplerVelocity at 32");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Theta) == 40, "Theta at 40");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Phi) == 48, "Phi at 48");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, TargetID) == 56, "TargetID at 56");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, TargetTypeID) == 60,
                      "TargetTypeID at 60");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, EnergyLoss) == 64,
                      "EnergyLoss at 64");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Alpha) == 72, "Alpha at 72");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Beta) == 80, "Beta at 80");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationX) == 88,
                      "DopplerVelocityTranslationX at 88");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationY) == 96,
                      "DopplerVelocityTranslationY at 96");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationZ) == 104,
                      "DopplerVelocityTranslationZ at 104");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationX) == 112,
                      "DopplerVelocityRotationX at 112");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationY) == 120,
                      "DopplerVelocityRotationY at 120");
VELORIN_RECORD_ASSERT(offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationZ) == 128,
                      "DopplerVelocityRotationZ at 128");
VELORIN_RECORD_ASSERT(sizeof(double) == 8 && sizeof(uint32_t) == 4, "field sizes");

#ifdef __cplusplus
}
#endif
