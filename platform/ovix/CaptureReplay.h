#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovix/CompareTestFileIO.h"
#include "ovix/CompareTestReport.h"
#include "ovix/OvixIOParameters.h"

namespace replay {

// What a host keeps to set the same unit up again for a replay run.
struct SerializedReplay {
  std::string className;
  std::vector<double> parameters;
};

// Capture/replay side of a unit: the compare-test file of a compare run and the hooks that
// hand a step's port records to it. The order of the virtual operations is shared with the
// host; do not reorder.
//
// Time stamps: steps are numbered from 0, counting from the set-up of the compare test; the
// number of the current step is its time stamp.
class CaptureReplay {
 public:
  CaptureReplay();
  virtual ~CaptureReplay();
  CaptureReplay(const CaptureReplay&) = delete;
  CaptureReplay& operator=(const CaptureReplay&) = delete;

  // Sets up a capture run on the test-data file `path`: `compare` true compares each step with
  // the recorded data and reports into `report` (required then; must outlive this object);
  // false records the file. Errors of the file (see ovix::CompareTestFileIO) propagate and
  // leave the previous set-up in place.
  virtual void initializeCompareTest(const std::string& path, bool compare,
                                     CompareTestReport* report);
  virtual std::string getClassName() const = 0;
  // The compare-test file; null when no compare test or replay is set up.
  virtual ovix::CompareTestFileIO* getReplayContext() const;
  // Takes what the hooks need from the unit's parameters.
  virtual void initializeReplayParameters(const ovixio::OvixIOParameters& parameters) = 0;
  // Called before the step (input ports) or after it (output ports), in a capture run ...
  virtual void captureInputs(const std::vector<void*>& ports) = 0;
  // ... or in a replay run.
  virtual void replayInputs(const std::vector<void*>& ports) = 0;
  virtual void captureOutputs(const std::vector<void*>& ports) = 0;
  virtual void replayOutputs(const std::vector<void*>& ports) = 0;
  virtual SerializedReplay serializeParameters(
      const ovixio::OvixIOParameters& parameters) const = 0;

  // Sets up a replay run that hands back the values recorded in `path`.
  void initializeReplay(const std::string& path);
  // Drops the compare test or replay set up, if any, without finishing it: the unit then steps
  // without test data. The host calls it when the run that set it up ends, since a compare
  // test's report belongs to that run.
  void clearReplayContext();
  // Time stamp of the current step.
  std::int64_t getTimeStamp() const;

 protected:
  // Starts the next step; the first step after a set-up is step 0.
  void beginStep();
  // Ends the run; the file completes or reports what the run did not reach.
  void finishCompareTest();

 private:
  void install(std::unique_ptr<ovix::CompareTestFileIO> file);

  std::unique_ptr<ovix::CompareTestFileIO> compareTestFile_;  // first member: the replay context
  std::int64_t nextTimeStamp_ = 0;
  std::int64_t timeStamp_ = 0;
};

}  // namespace replay
