#ifndef VELORIN_LIDAR_UNITS_H
#define VELORIN_LIDAR_UNITS_H

/* The lidar plug-in's run-time functions: the two unit configurations, the
   lidar unit's factory and the functions the configurations point to. No
   function lets an exception out: failures are error codes, null results
   reported to the caller's error handler, or (for the port functions, which
   return nothing) a unit left without the port. */

#include <stdint.h>

#include "velorin/Export.h"
#include "velorin/ModuleConfiguration.h"
#include "velorin/ObjectTypes.h"

#ifdef __cplusplus
#include <vector>

/* The plug-in's configurations, "Lidar" then "Lidar_TA": the same list on
   every call, built at the first (also under concurrent first calls) and
   kept until the plug-in is unloaded. */
VELORIN_EXPORT const std::vector<ModuleConfiguration>* velorin_get_module_configurations();
#endif

/* Copies of the "Lidar" and "Lidar_TA" records. */
VELORIN_EXPORT ModuleConfiguration velorin_lidar_get_configuration(void);
VELORIN_EXPORT ModuleConfiguration velorin_lidar_ta_get_configuration(void);

/* A ready lidar unit for the lidar handle: parameters {unique id, record
   count}, where the record count is maxDetectableObjects times the scan cell
   size as a wrapping 32-bit unsigned product; a runtime instance over the
   lidar's output IO; one zero-filled output port of that many records.
   Returns 0 and stores the unit, which the caller owns, in *unit; any other
   code leaves *unit alone. Destroying the unit frees its port memory but not
   its runtime instance, which the host disposes of. While value 1 of its
   parameters, truncated toward zero, is not the record count of its port, the
   unit refuses to start and to step (start and output throw
   std::runtime_error naming the unit and both counts) and writes nothing. */
VELORIN_EXPORT int32_t velorin_lidarsensor_create_unit(velorin_object_t* lidar,
                                                       velorin_simulation_unit_t** unit);

/* The runtime instance of a lidar unit: the output IO named `name` inside its
   replay decorator, owning both handlers from the call on (on failure they are
   released after the report). Null for a null name or signature and on any
   other failure. */
VELORIN_EXPORT void* velorin_lidar_create(const char* name, LogHandler* log, ErrorHandler* error,
                                          const char* startSignature, const char* outputSignature);
/* Adds the output port of value 1 of the unit's parameters records: that
   value truncated toward zero to 64 bits, of which the low 32 bits are the
   unsigned record count. NaN and values outside the int64 range are refused;
   so is a count whose block cannot be allocated. A second call appends
   another port; destroying the unit frees every block it still holds. */
VELORIN_EXPORT void velorin_lidar_create_ports(velorin_simulation_unit_t* unit);
/* Releases the block of port 0; the port's entry stays, as null. */
VELORIN_EXPORT void velorin_lidar_free_ports(velorin_simulation_unit_t* unit);

/* The runtime instance of a test-automation unit, as velorin_lidar_create. */
VELORIN_EXPORT void* velorin_lidar_ta_create(const char* name, LogHandler* log, ErrorHandler* error,
                                             const char* startSignature,
                                             const char* outputSignature);
/* Appends one zero-filled 328-byte test-automation record to the unit's port
   memory list; no port configuration is recorded for it. Destroying the unit
   frees every block it still holds. */
VELORIN_EXPORT void velorin_lidar_ta_create_ports(velorin_simulation_unit_t* unit);
/* Releases the first block of the unit's port memory list, leaving null in
   its place; a unit without blocks stays as it is. */
VELORIN_EXPORT void velorin_lidar_ta_free_ports(velorin_simulation_unit_t* unit);

#endif
