#ifndef VELORIN_MODULE_CONFIGURATION_H
#define VELORIN_MODULE_CONFIGURATION_H

/* A unit configuration as the plug-in hands it to the host: the host reads
   the records by value or through the plug-in's list, builds units from them
   and calls their functions. Plain C, so that a host written in C can read
   them; the classes the functions take are opaque there. */

#include <stddef.h>
#include <stdint.h>

#include "velorin/RecordAssert.h"

#ifdef __cplusplus
class LogHandler;
class ErrorHandler;
namespace ovix {
class SimulationUnit;
}
/* The plug-in's unit object (ovix::SimulationUnit). */
typedef ovix::SimulationUnit velorin_simulation_unit_t;
extern "C" {
#else
/* The host runtime's handler classes and the plug-in's unit object. */
typedef struct LogHandler LogHandler;
typedef struct ErrorHandler ErrorHandler;
typedef struct velorin_simulation_unit velorin_simulation_unit_t;
#endif

/* Builds the runtime instance of a unit (the host's work1): the unit's IO
   named `name`, owning the two handlers (each may be null). Returns null on
   failure, after passing the failure's text to `error` when there is one. */
typedef void* (*velorin_create_fcn)(const char* name, LogHandler* log, ErrorHandler* error,
                                    const char* startSignature, const char* outputSignature);
/* Allocates or releases the port memory of a unit. */
typedef void (*velorin_ports_fcn)(velorin_simulation_unit_t* unit);

typedef struct ModuleConfiguration {
  const char* moduleName;  /* "Lidar", "Lidar_TA" */
  const char* ioClassName; /* class of the unit's IO object */
  velorin_create_fcn create;
  velorin_ports_fcn createPorts;
  velorin_ports_fcn freePorts;
  const char* parameterSpec; /* the unit's parameters, "double p1, double p2"; may be empty */
  const char* portSpec; /* the unit's ports, "VELORIN_SCANNERSENSOR_MESSAGE y1[p2]"; may be empty */
  int32_t order;        /* copied into every unit built from the record; no other meaning here */
} ModuleConfiguration;

VELORIN_RECORD_ASSERT(sizeof(void*) == 8, "64-bit layout");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, moduleName) == 0, "moduleName at 0");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, ioClassName) == 8, "ioClassName at 8");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, create) == 16, "create at 16");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, createPorts) == 24, "createPorts at 24");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, freePorts) == 32, "freePorts at 32");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, parameterSpec) == 40, "parameterSpec at 40");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, portSpec) == 48, "portSpec at 48");
VELORIN_RECORD_ASSERT(offsetof(ModuleConfiguration, order) == 56, "order at 56");
VELORIN_RECORD_ASSERT(sizeof(ModuleConfiguration) == 64, "record is 64 bytes");

#ifdef __cplusplus
}
#endif

#endif
