#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace replay {

// The outcome of a compare run: how many values were compared and every mismatch found.
class CompareTestReport {
 public:
  enum class Kind {
    kValueDiffers,      // recorded and actual value differ beyond the tolerances
    kValueNotRecorded,  // the run produced a value the test data does not hold (recorded: NaN)
    kValueNotProduced,  // the test data holds a value the run did not produce (actual: NaN)
    kStepNotRecorded,   // the run reached a step the test data does not hold
    kStepNotRun,        // the test data holds a step the run never reached
  };
  struct Mismatch {
    Kind kind;
    std::int64_t timeStamp;
    std::string name;  // empty for the step kinds
    double recorded;
    double actual;
    // The tolerances the value was handed over with (ovix::CompareTestFileIO: percent of the
    // recorded value, then absolute); NaN for the kinds that compare no value handed over.
    double relativeTolerancePercent = std::numeric_limits<double>::quiet_NaN();
    double absoluteTolerance = std::numeric_limits<double>::quiet_NaN();
  };

  void addMismatch(Mismatch mismatch);
  void countComparedValue();

  const std::vector<Mismatch>& getMismatches() const;
  std::size_t getComparedValueCount() const;
  // True when no mismatch was found.
  bool passed() const;
  // One line per mismatch, for people.
  std::string toString() const;

 private:
  std::vector<Mismatch> mismatches_;
  std::size_t comparedValueCount_ = 0;
};

}  // namespace replay
