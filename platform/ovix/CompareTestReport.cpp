/*
 * Collects the mismatches of a compare run in the order they are added and turns them into text.
 * The file object that does the comparing adds to it. The verdict looks at the mismatches alone,
 * so the count of compared values tells whether anything was checked.
 */
#include "ovix/CompareTestReport.h"

#include <charconv>
#include <utility>

namespace replay {

namespace {

std::string number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

void CompareTestReport::addMismatch(Mismatch mismatch) {
  mismatches_.push_back(std::move(mismatch));
}

void CompareTestReport::countComparedValue() { ++comparedValueCount_; }

const std::vector<CompareTestReport::Mismatch>& CompareTestReport::getMismatches() const {
  return mismatches_;
}

std::size_t CompareTestReport::getComparedValueCount() const { return comparedValueCount_; }

bool CompareTestReport::passed() const { return mismatches_.empty(); }

std::string CompareTestReport::toString() const {
  std::string text;
  for (const Mismatch& mismatch : mismatches_) {
    text += "step " + std::to_string(mismatch.timeStamp);
    switch (mismatch.kind) {
      case Kind::kValueDiffers:
        // For step 3 and a value speed with the pair 1 / 0.01 this gives: step 3: speed differs:
        // recorded 2, actual 2.5, tolerance 1 % and 0.01.
        text += ": " + mismatch.name + " differs: recorded " + number(mismatch.recorded) +
                ", actual " + number(mismatch.actual) + ", tolerance " +
                number(mismatch.relativeTolerancePercent) + " % and " +
                number(mismatch.absoluteTolerance);
        break;
      case Kind::kValueNotRecorded:
        text += ": " + mismatch.name + " was not recorded (actual " + number(mismatch.actual) + ")";
        break;
      case Kind::kValueNotProduced:
        text += ": " + mismatch.name + " was recorded (" + number(mismatch.recorded) +
                ") but not produced";
        break;
      case Kind::kStepNotRecorded:
        // The step kinds carry no name or numbers, so the text stays with the step.
        text += " was not recorded";
        break;
      case Kind::kStepNotRun:
        text += " was recorded but not run";
        break;
    }
    text += '\n';
  }
  return text;
}

}  // namespace replay
