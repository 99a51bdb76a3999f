#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objectmodel/Api.h"

// Levels of LogHandler::write, lowest first.
enum class LogHandlerLogLevel : std::int32_t { kDebug = 0, kInfo = 1, kWarning = 2, kError = 3 };

namespace host {

// Collects what a run's error and log handlers receive, in arrival order, so that a host can
// show or check it after a step. Not thread-safe: the units of a run report on the thread
// that steps them.
class OVIX_API MessageLog {
 public:
  struct Entry {
    bool isError;              // from ErrorHandler::error; otherwise from LogHandler::write
    LogHandlerLogLevel level;  // kError for errors
    std::int64_t tag;          // the handler's tag, chosen by the host (a unit number, say)
    std::string source;        // the writer's source text; empty for errors
    std::string text;
  };

  void add(Entry entry);
  const std::vector<Entry>& getEntries() const;
  // The texts of the error entries, in order.
  std::vector<std::string> getErrors() const;
  void clear();

 private:
  std::vector<Entry> entries_;
};

}  // namespace host
