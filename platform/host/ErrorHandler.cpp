#include "host/ErrorHandler.h"

#include <string>

ErrorHandler::ErrorHandler(host::MessageLog* log, std::FILE* stream, std::int64_t tag)
    : log_(log), stream_(stream), tag_(tag), reported_(0) {}

void ErrorHandler::report(const char* text) {
  const std::string message = text == nullptr ? "" : text;
  ++reported_;
  if (stream_ != nullptr) std::fprintf(stream_, "error: %s\n", message.c_str());
  if (log_ != nullptr) log_->add({true, LogHandlerLogLevel::kError, tag_, "", message});
}
