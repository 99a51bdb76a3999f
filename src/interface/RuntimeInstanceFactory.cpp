/*
 * Checks the three texts, then builds the IO and gathers it with both handlers into a
 * RuntimeInstance. The parts stay in smart pointers until no later step can throw. An exception
 * becomes a report to the error handler, if there is one, and a null result.
 */
#include "interface/RuntimeInstanceFactory.h"

#include <exception>
#include <stdexcept>

#include "host/ErrorHandler.h"
#include "host/LogHandler.h"
#include "velorin/RuntimeInstance.h"

namespace ovix {

namespace {

const char* requireText(const char* text, const char* name) {
  if (text == nullptr) {
    throw std::invalid_argument(std::string("Input parameter ") + name + " is nullptr");
  }
  return text;
}

void report(ErrorHandler* error, const char* text) noexcept {
  if (error == nullptr) return;
  try {
    error->error(text);
  } catch (...) {
    // A handler that fails cannot be told so.
  }
}

}  // namespace

void* createRuntimeInstance(const char* name, LogHandler* log, ErrorHandler* error,
                            const char* startSignature, const char* outputSignature,
                            IOFactory makeIO) noexcept {
  // Declared outside the try block, so the error handler still exists when a catch block reports
  // to it.
  std::unique_ptr<LogHandler> ownedLog(log);
  std::unique_ptr<ErrorHandler> ownedError(error);
  try {
    const std::string ioName = requireText(name, "name");
    requireText(startSignature, "startSignature");
    requireText(outputSignature, "outputSignature");
    std::unique_ptr<ovixio::IOvixIO> io = makeIO(ioName);
    auto instance = std::make_unique<RuntimeInstance>();
    instance->startSignature = startSignature;
    instance->outputSignature = outputSignature;
    instance->ioUniqueName = io->getUniqueName();
    // The string copies that may throw are done, so the raw pointers change hands only now and a
    // failure above leaks nothing.
    instance->io = io.release();
    instance->logHandler = ownedLog.release();
    instance->errorHandler = ownedError.release();
    return instance.release();
  } catch (const std::exception& failure) {
    report(ownedError.get(), failure.what());
  } catch (...) {
    report(ownedError.get(), "Unknown exception");
  }
  return nullptr;
}

}  // namespace ovix
