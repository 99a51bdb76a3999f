// The members of the host runtime's handler classes that the plug-in provides and exports: the
// copy constructors and copy assignments. Defining a copy constructor here makes this library
// emit the classes' virtual tables as well (they have no key function), which it exports too.
#include "host/ErrorHandler.h"
#include "host/LogHandler.h"

ErrorHandler::ErrorHandler(const ErrorHandler& other) = default;

ErrorHandler& ErrorHandler::operator=(const ErrorHandler& other) = default;

LogHandler::LogHandler(const LogHandler& other) = default;

LogHandler& LogHandler::operator=(const LogHandler& other) = default;
