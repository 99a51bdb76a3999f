/*
 * Tests the decorator that wraps an IO and records, compares or replays the ports of its steps. A
 * logging IO and a logging decorator write into one shared log, so the order of hooks and updates
 * can be read from it. A set-up opens the file for the steps that follow and starts their time
 * stamps at 0; without one, update goes straight to the IO. Finalizing closes a recording, which
 * must happen before the file is compared.
 */
#include "ovix/CaptureReplayDecorator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovix/CompareTestFileIO.h"
#include "support/TempDir.h"

namespace {

using Direction = replay::CaptureReplayDecorator::PortDirection;

// An IO that writes the step's events into a shared log.
class LoggingIO : public ovixio::OvixIO {
 public:
  // Keeps a reference to the log, so the log must be declared before the IO or decorator that uses
  // it.
  LoggingIO(std::vector<std::string>& log) : OvixIO("unit-1"), log_(log) {}
  Priority getPriority() const override { return 7; }
  void update(const std::vector<void*>& /*ports*/) override { log_.push_back("update"); }
  void finalize() override { log_.push_back("finalize"); }
  // Appends to the state instead of replacing it, so the caller's string must start empty for the
  // exact comparison below.
  void serialize(std::string& state) override { state += "io-state"; }
  void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override {
    log_.push_back("register " + std::to_string(parameters.getSize()));
  }

 private:
  std::vector<std::string>& log_;
};

// A decorator that logs its hooks together with the step's time stamp.
class LoggingReplay : public replay::CaptureReplayDecorator {
 public:
  // The base class takes ownership of the inner IO. It is built before the member log_, so the
  // parameter is passed on here and not the member.
  LoggingReplay(std::vector<std::string>& log, Direction direction)
      : CaptureReplayDecorator(std::make_unique<LoggingIO>(log), direction), log_(log) {}
  std::string getClassName() const override { return "LoggingReplay"; }
  void initializeReplayParameters(const ovixio::OvixIOParameters& parameters) override {
    log_.push_back("replay parameters " + std::to_string(parameters.getSize()));
  }
  void captureInputs(const std::vector<void*>&) override { note("captureInputs"); }
  void replayInputs(const std::vector<void*>&) override { note("replayInputs"); }
  void captureOutputs(const std::vector<void*>&) override { note("captureOutputs"); }
  void replayOutputs(const std::vector<void*>&) override { note("replayOutputs"); }

 private:
  // The context exists only after a set-up, so this relies on the hooks staying silent before one.
  // Handing over the time stamp records it or checks it against the recorded step, depending on
  // the mode.
  void note(const std::string& hook) {
    log_.push_back(hook + " " + std::to_string(getTimeStamp()));
    getReplayContext()->handleTimeStamp(getTimeStamp());
  }
  std::vector<std::string>& log_;
};

enum class Scenario { kNone, kRecord, kCompare, kReplay };

void prepare(LoggingReplay& decorator, Scenario scenario, const std::string& path,
             replay::CompareTestReport& report) {
  if (scenario == Scenario::kNone) return;
  // Replay needs an existing file, so an empty recording is made and finished first. That is
  // enough here, as the replay hooks log their calls and read no port data.
  if (scenario == Scenario::kReplay) {
    { ovix::CompareTestFileIO(path, ovix::CompareTestFileIO::Mode::kRecord).finish(); }
    decorator.initializeReplay(path);
    return;
  }
  if (scenario == Scenario::kCompare) {
    ovix::CompareTestFileIO recorded(path, ovix::CompareTestFileIO::Mode::kRecord);
    // The stamps 0 and 1 match the two updates each row makes; another number of steps here would
    // no longer fit the comparison. The recording must be finished before the decorator opens the
    // same path.
    recorded.handleTimeStamp(0);
    recorded.handleTimeStamp(1);
    recorded.finish();
  }
  // The flag selects the mode: true compares with the existing file, false records a new one.
  decorator.initializeCompareTest(path, scenario == Scenario::kCompare, &report);
}

TEST(CaptureReplayDecorator, CallsTheHooksOfItsPortSideAroundEachStep) {
  // Outputs exist only after the IO has run, so their hooks follow update. Inputs are captured or
  // replaced before the IO reads them, so their hooks come first.
  const struct {
    const char* name;
    Direction direction;
    Scenario scenario;
    std::vector<std::string> expected;
  } rows[] = {
      {"no compare test", Direction::kOutputs, Scenario::kNone, {"update", "update"}},
      {"recording outputs",
       Direction::kOutputs,
       Scenario::kRecord,
       {"update", "captureOutputs 0", "update", "captureOutputs 1"}},
      {"comparing outputs",
       Direction::kOutputs,
       Scenario::kCompare,
       {"update", "captureOutputs 0", "update", "captureOutputs 1"}},
      {"replaying outputs",
       Direction::kOutputs,
       Scenario::kReplay,
       {"update", "replayOutputs 0", "update", "replayOutputs 1"}},
      {"recording inputs",
       Direction::kInputs,
       Scenario::kRecord,
       {"captureInputs 0", "update", "captureInputs 1", "update"}},
      {"replaying inputs",
       Direction::kInputs,
       Scenario::kReplay,
       {"replayInputs 0", "update", "replayInputs 1", "update"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempDir dir;
    replay::CompareTestReport report;
    std::vector<std::string> log;
    // Declared last and so destroyed first, while the directory, report and log it works with
    // still exist.
    LoggingReplay decorator(log, row.direction);
    prepare(decorator, row.scenario, dir.file("run.txt"), report);
    decorator.update({});
    decorator.update({});
    EXPECT_EQ(log, row.expected);
    EXPECT_TRUE(report.passed()) << report.toString();
  }
}

TEST(CaptureReplayDecorator, StepsCountFromTheSetUp) {
  test_support::TempDir dir;
  replay::CompareTestReport report;
  std::vector<std::string> log;
  LoggingReplay decorator(log, Direction::kOutputs);
  decorator.update({});  // not counted: no compare test yet
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  decorator.update({});
  // The second set-up starts again at 0, so the last step logs stamp 0 and not 1.
  decorator.initializeCompareTest(dir.file("second.txt"), false, &report);
  decorator.update({});
  EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "captureOutputs 0", "update",
                                           "captureOutputs 0"}));
}

TEST(CaptureReplayDecorator, ForwardsTheIOOperations) {
  test_support::TempDir dir;
  replay::CompareTestReport report;
  std::vector<std::string> log;
  LoggingReplay decorator(log, Direction::kOutputs);
  // The calls go through the interface, as a caller would make them who does not know that the IO
  // is wrapped.
  ovixio::IOvixIO& io = decorator;

  EXPECT_EQ(io.getPriority(), 7);
  EXPECT_EQ(io.getUniqueName(), "unit-1");
  // The class name is the one thing here that is not forwarded: the decorator reports its own, and
  // the inner name is reached through the decorated object.
  EXPECT_EQ(io.getClassName(), "LoggingReplay");
  EXPECT_EQ(io.getDecoratedObject().getClassName(), "LoggingIO");
  io.setSampleTime(0.1);
  EXPECT_EQ(io.getDecoratedObject().getSampleTime(), 0.1);
  io.setDataProviderGroupName("group");
  EXPECT_EQ(io.getDecoratedObject().getDataProviderGroupName(), "group");
  EXPECT_EQ(io.getDataProviderGroupName(), "group");
  std::string state;
  io.serialize(state);
  EXPECT_EQ(state, "io-state");

  ovixio::OvixIOParameters parameters;
  parameters.addValue(4);
  parameters.addValue(2.5);
  // The IO registers its interfaces first and the replay parameters follow, as the log below
  // shows.
  io.initializeRuntime(parameters, "");
  const replay::SerializedReplay serialized = decorator.serializeParameters(parameters);
  EXPECT_EQ(serialized.className, "LoggingReplay");
  // The values keep their order and are stored as doubles, so the whole number 4 comes back as
  // 4.0.
  EXPECT_EQ(serialized.parameters, (std::vector<double>{4, 2.5}));

  // Finalizing completes the recording: the file then holds the step.
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  io.update({});
  io.finalize();
  EXPECT_EQ(log, (std::vector<std::string>{"register 2", "replay parameters 2", "update",
                                           "captureOutputs 0", "finalize"}));
  replay::CompareTestReport comparison;
  // Opens the recording for comparison, where stamp 0 is accepted because the one step before
  // finalize was written with it.
  ovix::CompareTestFileIO recorded(dir.file("run.txt"), ovix::CompareTestFileIO::Mode::kCompare,
                                   &comparison);
  EXPECT_TRUE(recorded.handleTimeStamp(0));
}

TEST(CaptureReplayDecorator, RefusesANullIO) {
  // The smallest decorator that can be constructed, with empty hooks, so that the null IO is the
  // only reason for a throw.
  struct Bare : replay::CaptureReplayDecorator {
    Bare() : CaptureReplayDecorator(nullptr, Direction::kOutputs) {}
    std::string getClassName() const override { return "Bare"; }
    void initializeReplayParameters(const ovixio::OvixIOParameters&) override {}
    void captureInputs(const std::vector<void*>&) override {}
    void replayInputs(const std::vector<void*>&) override {}
    void captureOutputs(const std::vector<void*>&) override {}
    void replayOutputs(const std::vector<void*>&) override {}
  };
  EXPECT_THROW(Bare(), std::invalid_argument);
}

TEST(CaptureReplayDecorator, AFailedSetUpKeepsThePreviousOne) {
  test_support::TempDir dir;
  replay::CompareTestReport report;
  std::vector<std::string> log;
  LoggingReplay decorator(log, Direction::kOutputs);
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  // The missing file makes the next set-up throw. The same pointer afterwards shows that the old
  // context is replaced only once the new one has been opened.
  ovix::CompareTestFileIO* before = decorator.getReplayContext();
  EXPECT_THROW(decorator.initializeCompareTest(dir.file("missing.txt"), true, &report),
               std::runtime_error);
  EXPECT_EQ(decorator.getReplayContext(), before);
}

}  // namespace
