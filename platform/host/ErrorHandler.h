#pragma once

#include <cstdint>
#include <cstdio>

#include "host/MessageLog.h"
#include "objectmodel/Api.h"

// The host runtime's error handler: a unit's create function reports its failures through it.
// The runtime instance that takes a handler over deletes it through the virtual destructor.
//
// Layout shared with the plug-in: a virtual table (destructor, error) and four 8-byte data
// members. All virtual operations are defined here, inline, so that the class has no key
// function: every library that builds or copies a handler carries the table as a weak
// definition, and the plug-in exports its copy together with the copy constructor and the copy
// assignment, which only the plug-in defines. Host code hands handlers over by pointer and
// does not copy them.
class OVIX_API ErrorHandler {
 public:
  // Each text goes into `log` (when not null) with `tag`, and is printed as "error: <text>" on
  // `stream` (when not null). Neither is owned; both must outlive the handler's last report.
  explicit ErrorHandler(host::MessageLog* log = nullptr, std::FILE* stream = nullptr,
                        std::int64_t tag = 0);
  // Copies the four data members; the copy is a plain ErrorHandler. Defined by the plug-in.
  ErrorHandler(const ErrorHandler& other);
  ErrorHandler& operator=(const ErrorHandler& other);
  virtual ~ErrorHandler() {}

  // A null text counts as empty.
  virtual void error(const char* text) { report(text); }

  // Texts this handler has reported.
  std::uint64_t getReportedCount() const { return reported_; }

 private:
  void report(const char* text);

  host::MessageLog* log_;
  std::FILE* stream_;
  std::int64_t tag_;
  std::uint64_t reported_;
};

static_assert(sizeof(ErrorHandler) == 5 * 8, "virtual table pointer and four 8-byte members");
