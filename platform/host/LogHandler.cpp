/*
 * Drops messages below a minimum level and passes the rest to up to two sinks, a stdio stream and
 * a MessageLog.
 */
#include "host/LogHandler.h"

#include <string>

LogHandler::LogHandler(host::MessageLog* log, std::FILE* stream, std::int64_t tag,
                       LogHandlerLogLevel minimumLevel)
    : log_(log),
      stream_(stream),
      tag_(tag),
      minimumLevel_(static_cast<std::int64_t>(minimumLevel)) {}

const char* LogHandler::levelName(LogHandlerLogLevel level) {
  switch (level) {
    case LogHandlerLogLevel::kDebug:
      return "debug";
    case LogHandlerLogLevel::kInfo:
      return "info";
    case LogHandlerLogLevel::kWarning:
      return "warning";
    case LogHandlerLogLevel::kError:
      return "error";
  }
  return "level";
}

void LogHandler::report(LogHandlerLogLevel level, const char* source, const char* text) const {
  // The minimum itself passes: with kWarning (2), kInfo (1) is dropped while kWarning and kError
  // (3) go on.
  if (static_cast<std::int64_t>(level) < minimumLevel_) return;
  const std::string from = source == nullptr ? "" : source;
  const std::string message = text == nullptr ? "" : text;
  if (stream_ != nullptr) {
    std::fprintf(stream_, "%s [%s]: %s\n", levelName(level), from.c_str(), message.c_str());
  }
  // The leading false fills isError, so even a kError message written here stays out of
  // MessageLog::getErrors.
  if (log_ != nullptr) log_->add({false, level, tag_, from, message});
}
