// The host runtime's half of the runtime instance: disposing of one.
#include "velorin/RuntimeInstance.h"

#include "host/ErrorHandler.h"
#include "host/LogHandler.h"
#include "ovix/IOvixIO.h"

RuntimeInstance::~RuntimeInstance() {
  delete io;
  delete logHandler;
  delete errorHandler;
}
