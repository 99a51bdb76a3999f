#pragma once

#include <memory>
#include <string>

#include "ovix/IOvixIO.h"

class LogHandler;
class ErrorHandler;

namespace ovix {

// Builds a unit's IO, inside its replay decorator, for the IO name.
using IOFactory = std::unique_ptr<ovixio::IOvixIO> (*)(const std::string& name);

// The work of a configuration's create function: a new RuntimeInstance holding the IO that
// `makeIO` builds for `name`, both handlers, the two signatures and the IO's unique name.
// The handlers belong to the call from its start: on success to the instance, on failure they
// are released after the report. Every failure (a null name or signature included) returns
// null, after its text went to `error` when there is one ("Unknown exception" for something
// that is not a std::exception); whatever `error` itself throws is dropped.
void* createRuntimeInstance(const char* name, LogHandler* log, ErrorHandler* error,
                            const char* startSignature, const char* outputSignature,
                            IOFactory makeIO) noexcept;

}  // namespace ovix
