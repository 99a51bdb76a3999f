/* A host written in C: loads the plug-in, takes both unit configurations by
   value and checks every field. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "velorin/LidarUnits.h"

int velorinCheckConfigurationsFromC(const char* pluginPath, char* failure, size_t failureSize);

typedef ModuleConfiguration (*GetConfiguration)(void);

static int fail(char* failure, size_t failureSize, const char* what, const char* which) {
  snprintf(failure, failureSize, "%s: %s", which, what);
  return 1;
}

static int sameFunction(void* library, void* function, const char* name) {
  return function != NULL && function == dlsym(library, name);
}

static int check(void* library, const char* getter, const char* moduleName, const char* ioClassName,
                 const char* create, const char* createPorts, const char* freePorts,
                 const char* parameterSpec, const char* portSpec, int32_t order, char* failure,
                 size_t failureSize) {
  GetConfiguration get = (GetConfiguration)dlsym(library, getter);
  if (get == NULL) return fail(failure, failureSize, "not exported", getter);
  ModuleConfiguration configuration = get();
  if (strcmp(configuration.moduleName, moduleName) != 0) {
    return fail(failure, failureSize, "moduleName", getter);
  }
  if (strcmp(configuration.ioClassName, ioClassName) != 0) {
    return fail(failure, failureSize, "ioClassName", getter);
  }
  if (!sameFunction(library, (void*)configuration.create, create)) {
    return fail(failure, failureSize, "create", getter);
  }
  if (!sameFunction(library, (void*)configuration.createPorts, createPorts)) {
    return fail(failure, failureSize, "createPorts", getter);
  }
  if (!sameFunction(library, (void*)configuration.freePorts, freePorts)) {
    return fail(failure, failureSize, "freePorts", getter);
  }
  if (strcmp(configuration.parameterSpec, parameterSpec) != 0) {
    return fail(failure, failureSize, "parameterSpec", getter);
  }
  if (strcmp(configuration.portSpec, portSpec) != 0) {
    return fail(failure, failureSize, "portSpec", getter);
  }
  if (configuration.order != order) return fail(failure, failureSize, "order", getter);
  return 0;
}

/* 0 when both records hold what they must; otherwise 1 and the first wrong
   field in `failure`. */
int velorinCheckConfigurationsFromC(const char* pluginPath, char* failure, size_t failureSize) {
  void* library = dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) return fail(failure, failureSize, dlerror(), "dlopen");
  int result = check(library, "velorin_lidar_get_configuration", "Lidar", "LidarSensorOutput",
                     "velorin_lidar_create", "velorin_lidar_create_ports",
                     "velorin_lidar_free_ports", "double p1, double p2",
                     "VELORIN_SCANNERSENSOR_MESSAGE y1[p2]", 0, failure, failureSize);
  if (result == 0) {
    result = check(library, "velorin_lidar_ta_get_configuration", "Lidar_TA", "LidarTestAutomation",
                   "velorin_lidar_ta_create", "velorin_lidar_ta_create_ports",
                   "velorin_lidar_ta_free_ports", "double p1", "VELORIN_SCANNERSENSOR_TA u1[1]", 1,
                   failure, failureSize);
  }
  dlclose(library);
  return result;
}
