#ifndef VELORIN_OBJECT_TYPES_H
#define VELORIN_OBJECT_TYPES_H

/* Types shared by the host and the plug-in across their C functions. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A reference-counted object handle; opaque to C callers. Every handle a
   function hands out holds one reference, which the receiver releases. */
typedef struct velorin_object_t velorin_object_t;

/* A pose relative to a world object: metres and radians. */
typedef struct velorin_pose_t {
  double x;
  double y;
  double z;
  double roll;
  double pitch;
  double yaw;
} velorin_pose_t;

#ifdef __cplusplus
}
#endif

#endif
