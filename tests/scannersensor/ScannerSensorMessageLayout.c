/* Compiled as C: the record header must stay a plain C header with the same layout. */
#include <stddef.h>

#include "velorin/ScannerSensorMessage.h"

/* Repeated by hand in the C++ test that calls them. Both declarations must change together,
   because the linker does not compare signatures. */
size_t velorinRecordSizeInC(void);
size_t velorinRecordOffsetInC(int field);

size_t velorinRecordSizeInC(void) { return sizeof(VELORIN_SCANNERSENSOR_MESSAGE); }

/* Offsets in the order of the record's fields (padding left out). */
size_t velorinRecordOffsetInC(int field) {
  /* The position in this table is the field number the caller passes. A new field must be added
     here and in the test's list of expected offsets at the same place, or the later entries are
     compared with the wrong field. */
  static const size_t offsets[] = {
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Valid),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Timestamp),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, ActiveBeamID),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Range),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocity),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Theta),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Phi),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, TargetID),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, TargetTypeID),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, EnergyLoss),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Alpha),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, Beta),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationX),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationY),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityTranslationZ),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationX),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationY),
      offsetof(VELORIN_SCANNERSENSOR_MESSAGE, DopplerVelocityRotationZ),
  };
  /* The sign is tested before the cast, which would turn a negative number into a huge one. With
     18 entries, 17 is the last valid field; -1 and 18 both give the largest size_t, which cannot
     be an offset. */
  return field >= 0 && (size_t)field < sizeof offsets / sizeof offsets[0] ? offsets[field]
                                                                          : (size_t)-1;
}
