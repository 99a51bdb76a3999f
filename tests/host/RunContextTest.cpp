// What a run sets up in the units it starts, and how it takes it back: a probe IO inside a
// replay decorator, driven through the host runtime's unit callbacks as a unit drives them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "ovix/CaptureReplayDecorator.h"
#include "ovix/CompareTestFileIO.h"
#include "ovix/OvixIO.h"
#include "scannersensor.pb.h"
#include "support/TempDir.h"
#include "velorin/RuntimeInstance.h"

namespace {

using Mode = host::TestData::Mode;

// Reads its sensor's result each step, as a lidar's output IO does.
class ProbeIO : public ovixio::OvixIO {
 public:
  ProbeIO() : OvixIO("Probe_1") {}
  Priority getPriority() const override { return 1; }
  void update(const std::vector<void*>& /*ports*/) override {
    requireDataProvider();
    readFromDataInterface(index_);
  }
  void finalize() override {}
  void serialize(std::string& /*state*/) override {}
  void registerDataInterfaces(const ovixio::OvixIOParameters& /*parameters*/) override {
    registerDataInterface("ovix/lidarresultmodel", "sensorResult:uniqueID=3", true, false, &index_);
  }

 private:
  int index_ = -1;
};

// Hands the test data one value per step: the step's number, as "count".
class ProbeReplay : public replay::CaptureReplayDecorator {
 public:
  ProbeReplay() : CaptureReplayDecorator(std::make_unique<ProbeIO>(), PortDirection::kOutputs) {}
  std::string getClassName() const override { return "ProbeReplay"; }
  void initializeReplayParameters(const ovixio::OvixIOParameters& /*parameters*/) override {}
  void captureInputs(const std::vector<void*>& /*ports*/) override {}
  void replayInputs(const std::vector<void*>& /*ports*/) override {}
  void captureOutputs(const std::vector<void*>& /*ports*/) override { hand(true); }
  void replayOutputs(const std::vector<void*>& /*ports*/) override { hand(false); }

 private:
  void hand(bool compare) {
    ovix::CompareTestFileIO& file = *getReplayContext();
    file.handleTimeStamp(getTimeStamp());
    file.handleTestDataFileValue(static_cast<double>(getTimeStamp()), "count", compare, 0, 0);
  }
};

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RunContextTest : public ::testing::Test {
 protected:
  RunContextTest() {
    auto results = std::make_unique<pb::ScannerSensorResultModel>();
    results->add_sensorresult()->set_uniqueid(3);
    provider.addDataObject("ovix/lidarresultmodel", std::move(results));
    instance.io = replay;
    instance.ioUniqueName = "Probe_1";
    // Steps 0 to 2, each with its number.
    ovix::CompareTestFileIO recorded(recordedPath, ovix::CompareTestFileIO::Mode::kRecord);
    for (int step = 0; step < 3; ++step) {
      recorded.handleTimeStamp(step);
      recorded.handleTestDataFileValue(step, "count", false, 0, 0);
    }
    recorded.finish();
  }
  ~RunContextTest() override { host::RunContext::remove(&instance); }

  void start() { velorin_startFcn_parameters(&work1, &parameters); }
  void step() { velorin_outputFcn_ports(&work1, &ports); }
  void terminate() { velorin_terminateFcn(&work1); }
  // The text of the exception `call` raises; empty when it raises none.
  static std::string errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  ovixio::OvixIO& io() { return replay->getDecoratedObject(); }

  test_support::TempDir directory;
  const std::string recordedPath = directory.file("recorded.txt");
  ovixio::DataProvider provider;
  ProbeReplay* replay = new ProbeReplay;  // the instance owns it
  RuntimeInstance instance;
  void* work1 = &instance;
  ovixio::OvixIOParameters parameters;
  std::vector<void*> ports;
};

// Under ASan the old fault shows as a heap-use-after-free of the ended run's report; without
// it, as a unit that still holds the run's set-up.
TEST_F(RunContextTest, EndingTheRunOrLeavingItDetachesTheUnit) {
  const struct {
    const char* name;
    Mode mode;
  } modes[] = {
      {"compare", Mode::kCompare},
      {"record", Mode::kRecord},
      {"replay", Mode::kReplay},
      {"no test data", Mode::kNone},
  };
  for (const auto& row : modes) {
    for (bool endRun : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (endRun ? ", run ended" : ", instance removed"));
      const std::string path = row.mode == Mode::kRecord ? directory.file("new.txt") : recordedPath;
      {
        host::RunContext run(provider);
        run.addInstance(work1, {row.mode, row.mode == Mode::kNone ? "" : path});
        start();
        step();
        if (!endRun) host::RunContext::remove(work1);
      }
      EXPECT_EQ(replay->getReplayContext(), nullptr);
      EXPECT_EQ(io().getDataProvider(), nullptr);
      EXPECT_EQ(errorOf([&] { step(); }), "Data-provider not set");
      EXPECT_EQ(errorOf([&] { terminate(); }), "");
      if (row.mode == Mode::kRecord) {
        EXPECT_EQ(contentsOf(path), "velorin-test-data 1\nstep 0\ncount 0\n")
            << "what was recorded stays";
      }
    }
  }
}

TEST_F(RunContextTest, StartingWithoutTestDataDropsAnEarlierSetUp) {
  replay::CompareTestReport elsewhere;
  replay->initializeCompareTest(recordedPath, true, &elsewhere);
  host::RunContext run(provider);
  run.addInstance(work1);
  start();
  EXPECT_EQ(replay->getReplayContext(), nullptr);
  step();
  terminate();
  EXPECT_EQ(elsewhere.getComparedValueCount(), 0u);
  EXPECT_TRUE(elsewhere.getMismatches().empty()) << elsewhere.toString();
}

TEST_F(RunContextTest, SecondStartInTheRunKeepsTheRecordingAndOneInterface) {
  const std::string path = directory.file("recording.txt");
  const std::string threeSteps =
      "velorin-test-data 1\nstep 0\ncount 0\nstep 1\ncount 1\nstep 2\ncount 2\n";
  {
    host::RunContext run(provider);
    run.addInstance(work1, {Mode::kRecord, path});
    start();
    step();
    step();
    start();
    EXPECT_EQ(io().getDataInterfaceCount(), 1u);
    step();
    terminate();
    EXPECT_EQ(contentsOf(path), threeSteps);

    // After the terminate the recording is complete: a restarted unit's steps are refused.
    start();
    EXPECT_EQ(errorOf([&] { step(); }), "Test-data file '" + path + "' is finished");
    EXPECT_EQ(contentsOf(path), threeSteps);
  }
  host::RunContext later(provider);
  later.addInstance(work1);
  start();
  EXPECT_EQ(io().getDataInterfaceCount(), 1u);
  step();
}

}  // namespace
