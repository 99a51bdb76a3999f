// The host runtime stand-ins on their own: the unit callbacks' refusals, the run context's
// bookkeeping and the handler bodies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/ErrorHandler.h"
#include "host/LogHandler.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "ovix/OvixIOParameters.h"
#include "velorin/RuntimeInstance.h"

namespace {

// What a handler prints, read back from a memory stream.
class CapturedStream {
 public:
  // open_memstream keeps the addresses of buffer_ and size_ and writes through them later, so both
  // are declared before stream_ and have their defaults before the call.
  CapturedStream() : stream_(open_memstream(&buffer_, &size_)) {}
  ~CapturedStream() {
    // Closing the stream still writes to the buffer, so the free comes second; the buffer belongs
    // to the caller of open_memstream.
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::FILE* get() { return stream_; }
  std::string text() {
    // buffer_ and size_ are current only after a flush, and a later write may move the buffer,
    // hence the copy.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

TEST(UnitCallbacks, RefuseAMissingRuntimeInstance) {
  ovixio::OvixIOParameters parameters;
  const std::vector<void*> ports;
  void* none = nullptr;
  const struct {
    const char* name;
    std::function<void(void**)> call;
  } rows[] = {
      {"velorin_startFcn_parameters",
       [&](void** work1) { velorin_startFcn_parameters(work1, &parameters); }},
      {"velorin_outputFcn_ports", [&](void** work1) { velorin_outputFcn_ports(work1, &ports); }},
      {"velorin_terminateFcn", [](void** work1) { velorin_terminateFcn(work1); }},
  };
  for (const auto& row : rows) {
    // An instance can be missing in two ways: no address at all, or an address whose slot holds
    // null. The cast gives both list elements the type void**, which the braced list needs.
    for (void** work1 : {static_cast<void**>(nullptr), &none}) {
      SCOPED_TRACE(std::string(row.name) + (work1 == nullptr ? ", null address" : ""));
      try {
        row.call(work1);
        ADD_FAILURE() << "accepted";
      } catch (const std::runtime_error& e) {
        // Each message starts with the callback's own name, so a callback that reports under
        // another's name fails here.
        EXPECT_EQ(e.what(), std::string(row.name) +
                                ": no runtime instance (the unit's create function failed)");
      }
    }
  }
  RuntimeInstance withoutIO;
  withoutIO.ioUniqueName = "Lidar_1";
  void* work1 = &withoutIO;
  EXPECT_THROW(velorin_terminateFcn(&work1), std::runtime_error);
}

TEST(RunContext, KeepsEachInstanceInOneRun) {
  ovixio::DataProvider provider;
  RuntimeInstance first;
  first.ioUniqueName = "Lidar_1";
  RuntimeInstance second;
  {
    host::RunContext run(provider, "group");
    EXPECT_EQ(run.getDataProviderGroupName(), "group");
    run.addInstance(&first);
    run.addInstance(&second, {host::TestData::Mode::kCompare, "data.txt"});
    EXPECT_EQ(host::RunContext::find(&first), &run);
    EXPECT_TRUE(run.getReport(&second).passed());

    host::RunContext other(provider);
    try {
      // first is still in run, so the second run must refuse it. The catch also takes classes
      // derived from std::logic_error, so the text identifies the refusal.
      other.addInstance(&first);
      ADD_FAILURE() << "in two runs";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(),
                   "RunContext::addInstance: the runtime instance of 'Lidar_1' is already part of "
                   "a run");
    }
    // The refused add left no entry behind: other has no report for first.
    EXPECT_THROW(other.getReport(&first), std::invalid_argument);
    EXPECT_THROW(other.addInstance(nullptr), std::invalid_argument);
    EXPECT_THROW(other.addInstance(&first, {host::TestData::Mode::kRecord, ""}),
                 std::invalid_argument);

    // remove needs no run, only the instance; after it second may join another run.
    host::RunContext::remove(&second);
    EXPECT_EQ(host::RunContext::find(&second), nullptr);
    other.addInstance(&second);
    EXPECT_EQ(host::RunContext::find(&second), &other);
  }
  EXPECT_EQ(host::RunContext::find(&first), nullptr) << "a run that ends lets its instances go";
  // second ended in other and first in run, so the two lookups cover the end of both runs.
  EXPECT_EQ(host::RunContext::find(&second), nullptr);
}

TEST(Handlers, CollectAndPrintWhatTheyAreGiven) {
  host::MessageLog log;
  CapturedStream stream;
  // The last argument comes back as the tag of the handler's log entries, which tells the two
  // sources apart in the shared log.
  ErrorHandler errors(&log, stream.get(), 4);
  errors.error("Cannot create the IO");
  errors.error(nullptr);
  EXPECT_EQ(errors.getReportedCount(), 2u);

  LogHandler messages(&log, stream.get(), 5, LogHandlerLogLevel::kWarning);
  // Below the handler's minimum, so it is neither printed nor logged: five calls leave four
  // entries.
  messages.write(LogHandlerLogLevel::kInfo, "Lidar_1", "below the minimum");
  messages.write(LogHandlerLogLevel::kWarning, "Lidar_1", "range clipped");
  messages.write(LogHandlerLogLevel::kError, nullptr, "step failed");

  EXPECT_EQ(stream.text(),
            "error: Cannot create the IO\n"
            "error: \n"
            "warning [Lidar_1]: range clipped\n"
            "error []: step failed\n");
  // The "step failed" entry of error level came through the LogHandler and is not among these
  // errors.
  EXPECT_EQ(log.getErrors(), (std::vector<std::string>{"Cannot create the IO", ""}));
  ASSERT_EQ(log.getEntries().size(), 4u);
  const host::MessageLog::Entry& warning = log.getEntries()[2];
  EXPECT_FALSE(warning.isError);
  EXPECT_EQ(warning.level, LogHandlerLogLevel::kWarning);
  EXPECT_EQ(warning.tag, 5);
  EXPECT_EQ(warning.source, "Lidar_1");
  EXPECT_EQ(log.getEntries()[0].tag, 4);
}

}  // namespace
