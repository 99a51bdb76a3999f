#pragma once

// The runtime instance of a unit: the opaque work1 that a create function returns and that the
// host runtime's unit callbacks receive. Host and plug-in share its fields, so their order and
// types are fixed. C++ only.

#include <cstddef>
#include <cstdint>
#include <string>

class LogHandler;
class ErrorHandler;

namespace ovixio {
class IOvixIO;
}

struct __attribute__((visibility("default"))) RuntimeInstance {
  RuntimeInstance() = default;
  RuntimeInstance(const RuntimeInstance&) = delete;
  RuntimeInstance& operator=(const RuntimeInstance&) = delete;
  // Defined by the host runtime, which disposes of instances: releases io, logHandler and
  // errorHandler through their virtual destructors.
  ~RuntimeInstance();

  ovixio::IOvixIO* io = nullptr;         // the IO inside its replay decorator; owned
  LogHandler* logHandler = nullptr;      // owned; may be null
  ErrorHandler* errorHandler = nullptr;  // owned; may be null
  std::int32_t status = 0;               // the host runtime's; 0 when built
  std::string startSignature;            // as given to the create function
  std::string outputSignature;           // as given to the create function
  std::string reservedText;              // the host runtime's; empty when built
  std::string ioUniqueName;              // io's unique name when built
};

static_assert(offsetof(RuntimeInstance, io) == 0, "io at 0");
static_assert(offsetof(RuntimeInstance, logHandler) == 8, "logHandler at 8");
static_assert(offsetof(RuntimeInstance, errorHandler) == 16, "errorHandler at 16");
static_assert(offsetof(RuntimeInstance, status) == 24, "status at 24");
static_assert(offsetof(RuntimeInstance, startSignature) == 32, "startSignature at 32");
