#pragma once

#include <cstdint>
#include <cstdio>

#include "host/MessageLog.h"
#include "objectmodel/Api.h"

// The host runtime's log handler, kept by each runtime instance. Same shape and arrangement as
// ErrorHandler (see there): a virtual table (destructor, write) without a key function, four
// 8-byte data members, copy members defined and exported by the plug-in.
class OVIX_API LogHandler {
 public:
  // Each message at `minimumLevel` or above goes into `log` (when not null) with `tag`, and is
  // printed as "<level> [<source>]: <text>" on `stream` (when not null); lower levels are
  // dropped. Neither is owned.
  explicit LogHandler(host::MessageLog* log = nullptr, std::FILE* stream = nullptr,
                      std::int64_t tag = 0,
                      LogHandlerLogLevel minimumLevel = LogHandlerLogLevel::kInfo);
  // Copies the four data members; the copy is a plain LogHandler. Defined by the plug-in.
  LogHandler(const LogHandler& other);
  LogHandler& operator=(const LogHandler& other);
  virtual ~LogHandler() {}

  // Null texts count as empty.
  virtual void write(LogHandlerLogLevel level, const char* source, const char* text) const {
    report(level, source, text);
  }

  // "debug", "info", "warning", "error"; "level" for any other value.
  static const char* levelName(LogHandlerLogLevel level);

 private:
  void report(LogHandlerLogLevel level, const char* source, const char* text) const;

  host::MessageLog* log_;
  std::FILE* stream_;
  std::int64_t tag_;
  std::int64_t minimumLevel_;
};

static_assert(sizeof(LogHandler) == 5 * 8, "virtual table pointer and four 8-byte members");
