#pragma once

#include <cstdint>

#include "objectmodel/Api.h"
#include "velorin/ObjectTypes.h"

// The scanner-sensor plug-in library's functions. They read the scanner
// settings (a pb.ScannerSensor) of any wrapped sensor message through protobuf
// reflection: the wrapped message itself or its first field of that type.
// Results are codes of ovix::exceptionToErrorCode; counts are written only on
// success and read as 0 when never set.
extern "C" {

OVIX_API int32_t velorin_scannersensor_get_horizontal_beam_count(velorin_object_t* object,
                                                                 int32_t* count);
OVIX_API int32_t velorin_scannersensor_get_vertical_beam_count(velorin_object_t* object,
                                                               int32_t* count);
}
