#pragma once

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ovix/CompareTestReport.h"

namespace ovix {

// The test-data file of a compare run: per step a time stamp, then named values.
//
// File format: text, one item per line, each line ending in "\n":
//   velorin-test-data 1      first line, always
//   step <time stamp>        starts a step; decimal int64, each time stamp once per file
//   <name> <value>           a value of the step above; the name has no white space and is
//                            unique within its step; the value is a double in its shortest
//                            round-trip decimal form, or nan, inf, -inf
// Blank lines are ignored. A file that does not follow this is refused with std::runtime_error
// naming the file and line.
//
// Modes:
// - kRecord creates (or overwrites) the file and writes every value handed over;
// - kCompare reads the file and checks each value handed over against the recorded one,
//   reporting every mismatch (see CompareTestReport::Kind) into the report;
// - kReplay reads the file and hands back the recorded values.
//
// Tolerances come in a pair, first then second:
// - the first is relative, in percent of the recorded value: it allows a difference of up to
//   |recorded| * first / 100 (so 1.0 allows 1 %, and nothing at a recorded 0);
// - the second is absolute, in the value's own unit: it allows a difference of up to second.
// A value matches its recorded value when both are equal (two NaNs are equal), or, both being
// finite, when |actual - recorded| lies within both tolerances at once: the tighter one decides.
// For example, with the pair 1.0 / 0.01 a recorded 0.3 allows 0.003 (so 0.305 differs) and a
// recorded 2 allows 0.01 (so 2.015 differs); with 0.0001 / 0.0001 a whole number matches only
// itself, however large it is (1000001 differs from a recorded 1000000).
class CompareTestFileIO {
 public:
  enum class Mode { kRecord, kCompare, kReplay };

  // Opens `path` in `mode`. kCompare needs a report (std::invalid_argument otherwise); the
  // report must outlive this object. A file that cannot be created, opened or read raises
  // std::runtime_error.
  CompareTestFileIO(const std::string& path, Mode mode,
                    replay::CompareTestReport* report = nullptr);
  ~CompareTestFileIO();
  CompareTestFileIO(const CompareTestFileIO&) = delete;
  CompareTestFileIO& operator=(const CompareTestFileIO&) = delete;

  Mode getMode() const;
  const std::string& getPath() const;

  // Starts the step `timeStamp`. Returns whether the test data holds it (always true when
  // recording); in kCompare a step it does not hold is reported. In kRecord a time stamp given
  // twice raises std::logic_error.
  bool handleTimeStamp(std::int64_t timeStamp);

  // Hands over the value `name` of the current step and returns the recorded value.
  // - kRecord: records `value` and returns it (a name given twice in one step, or one that is
  //   empty, holds white space or reads "step", raises std::invalid_argument);
  // - kCompare: with `compare` set checks `value` against the recorded value; returns the
  //   recorded value, or `value` when nothing is recorded under the name;
  // - kReplay: returns the recorded value; std::runtime_error when there is none.
  // Before the first handleTimeStamp or after finish: std::logic_error. Tolerances must not be
  // negative or NaN (std::invalid_argument).
  double handleTestDataFileValue(double value, const std::string& name, bool compare,
                                 double relativeTolerancePercent, double absoluteTolerance);

  // Ends the run: kRecord completes the file (std::runtime_error when writing failed), kCompare
  // reports the recorded values and steps the run did not reach. Later calls do nothing.
  void finish();

  // Whether actual matches recorded under the rule above.
  static bool withinTolerance(double recorded, double actual, double relativeTolerancePercent,
                              double absoluteTolerance);

 private:
  struct RecordedValue {
    std::string name;
    double value;
    bool handled;
  };
  struct RecordedStep {
    std::vector<RecordedValue> values;
    std::unordered_map<std::string, std::size_t> byName;
    bool reached = false;
  };

  void load();
  [[noreturn]] void malformed(std::size_t line, const std::string& reason) const;
  double record(double value, const std::string& name);
  void closeStep();
  void report(replay::CompareTestReport::Kind kind, const std::string& name, double recorded,
              double actual, double relativeTolerancePercent = kNoTolerance,
              double absoluteTolerance = kNoTolerance);
  static constexpr double kNoTolerance = std::numeric_limits<double>::quiet_NaN();

  std::string path_;
  Mode mode_;
  replay::CompareTestReport* report_;
  bool finished_ = false;
  bool inStep_ = false;
  std::int64_t timeStamp_ = 0;

  // kRecord
  std::ofstream out_;
  std::unordered_set<std::int64_t> recordedTimeStamps_;
  std::unordered_set<std::string> stepNames_;

  // kCompare and kReplay
  std::map<std::int64_t, RecordedStep> steps_;
  RecordedStep* current_ = nullptr;  // null while in a step the file does not hold
};

}  // namespace ovix
