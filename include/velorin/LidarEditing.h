#ifndef VELORIN_LIDAR_EDITING_H
#define VELORIN_LIDAR_EDITING_H

/* The lidar plug-in's editing functions. Each returns 0 on success or the
   host's error code for the failure; out-parameters are written only on
   success. Every handle a function returns holds one reference for the caller,
   who releases it through the host runtime. */

#include <stddef.h>
#include <stdint.h>

#include "velorin/Export.h"
#include "velorin/ObjectTypes.h"

/* The experiment's lidars as a new list handle, in model order. */
VELORIN_EXPORT int32_t velorin_experiment_get_lidar_list(velorin_object_t* experiment,
                                                         velorin_object_t** list);
/* A new lidar with its defaults on the world object, as a new handle. */
VELORIN_EXPORT int32_t velorin_worldobject_create_lidar(velorin_object_t* worldObject,
                                                        velorin_object_t** lidar);
/* The lidars attached to the world object as a new list handle, in model order. */
VELORIN_EXPORT int32_t velorin_worldobject_get_attached_lidar_list(velorin_object_t* worldObject,
                                                                   velorin_object_t** list);
VELORIN_EXPORT int32_t velorin_lidar_get_max_detectable_objects(velorin_object_t* lidar,
                                                                int32_t* count);
/* Any value is stored, 0 and negative ones included. */
VELORIN_EXPORT int32_t velorin_lidar_set_max_detectable_objects(velorin_object_t* lidar,
                                                                int32_t count);
/* Detection records per step: maxDetectableObjects times the scan cell size,
   a 32-bit product that wraps. */
VELORIN_EXPORT int32_t velorin_lidar_get_output_size(velorin_object_t* lidar, int32_t* size);

/* Passed on unchanged to the host runtime's generic object functions
   (velorin_object_get_fov and so on) and the scanner-sensor library's beam
   counts; they take those functions' arguments. */
VELORIN_EXPORT int32_t velorin_lidar_get_fov(velorin_object_t* lidar, double* fov);
VELORIN_EXPORT int32_t velorin_lidar_set_fov(velorin_object_t* lidar, double fov);
VELORIN_EXPORT int32_t velorin_lidar_get_range(velorin_object_t* lidar, double* range);
VELORIN_EXPORT int32_t velorin_lidar_set_range(velorin_object_t* lidar, double range);
VELORIN_EXPORT int32_t velorin_lidar_get_pose(velorin_object_t* lidar, velorin_pose_t* pose);
VELORIN_EXPORT int32_t velorin_lidar_get_name(velorin_object_t* lidar, char* buffer,
                                              size_t bufferSize);
VELORIN_EXPORT int32_t velorin_lidar_get_unique_id(velorin_object_t* lidar, int32_t* uniqueId);
VELORIN_EXPORT int32_t velorin_lidar_remove(velorin_object_t* lidar);
VELORIN_EXPORT int32_t velorin_lidar_attach_to_worldobject(velorin_object_t* lidar,
                                                           velorin_object_t* worldObject);
VELORIN_EXPORT int32_t velorin_lidar_copy_to_worldobject(velorin_object_t* lidar,
                                                         velorin_object_t* worldObject,
                                                         velorin_object_t** copy);
VELORIN_EXPORT int32_t velorin_lidar_get_horizontal_beam_count(velorin_object_t* lidar,
                                                               int32_t* count);
VELORIN_EXPORT int32_t velorin_lidar_get_vertical_beam_count(velorin_object_t* lidar,
                                                             int32_t* count);

#endif
