/*
 * Records named values step by step in a text file, or loads such a file and compares or replays
 * against it. The constructor opens or parses the file; handleTimeStamp then closes the step
 * before and picks the current one, handleTestDataFileValue works inside that step, and finish
 * closes the last step. In a compare run each recorded value carries a handled mark, from which
 * closeStep reports the values the run left out.
 */
#include "ovix/CompareTestFileIO.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ovix {

using replay::CompareTestReport;

namespace {

const char* const kHeader = "velorin-test-data 1";
// Reserved as a value name, because load would read such a line as the start of a step.
const std::string kStepWord = "step";
constexpr double kNotAValue = std::numeric_limits<double>::quiet_NaN();

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool hasSpace(const std::string& text) {
  for (char c : text) {
    if (isSpace(c)) return true;
  }
  return false;
}

// Accepts the text only when the number uses all of it: 12 passes, 12x and an empty text do not,
// and neither does a number too large for the type.
template <class Number>
bool parseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && last == end;
}

void appendNumber(std::string& line, double value) {
  // The shortest form that reads back to the same double has at most 24 characters, so the buffer
  // is large enough and the conversion cannot fail.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  line.append(text, result.ptr);
}

void checkTolerance(double tolerance) {
  // Written as a negation so that NaN, for which the comparison is false, is refused too.
  if (!(tolerance >= 0.0)) {
    throw std::invalid_argument("A tolerance must be zero or positive, got " +
                                std::to_string(tolerance));
  }
}

}  // namespace

CompareTestFileIO::CompareTestFileIO(const std::string& path, Mode mode, CompareTestReport* report)
    : path_(path), mode_(mode), report_(report) {
  if (mode_ == Mode::kCompare && report_ == nullptr) {
    throw std::invalid_argument("A compare test needs a report");
  }
  if (mode_ == Mode::kRecord) {
    out_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_) throw std::runtime_error("Cannot create test-data file '" + path_ + "'");
    out_ << kHeader << '\n';
  } else {
    load();
  }
}

CompareTestFileIO::~CompareTestFileIO() = default;

CompareTestFileIO::Mode CompareTestFileIO::getMode() const { return mode_; }

const std::string& CompareTestFileIO::getPath() const { return path_; }

bool CompareTestFileIO::handleTimeStamp(std::int64_t timeStamp) {
  if (finished_) throw std::logic_error("Test-data file '" + path_ + "' is finished");
  // Values left out of the previous step must be reported before timeStamp_ changes, as report
  // stamps each mismatch with it.
  closeStep();
  inStep_ = true;
  timeStamp_ = timeStamp;
  if (mode_ == Mode::kRecord) {
    if (!recordedTimeStamps_.insert(timeStamp).second) {
      throw std::logic_error("Step " + std::to_string(timeStamp) + " recorded twice in '" + path_ +
                             "'");
    }
    stepNames_.clear();
    out_ << kStepWord << ' ' << timeStamp << '\n';
    return true;
  }
  const auto found = steps_.find(timeStamp);
  current_ = found == steps_.end() ? nullptr : &found->second;
  if (current_ == nullptr) {
    if (mode_ == Mode::kCompare)
      report(CompareTestReport::Kind::kStepNotRecorded, "", kNotAValue, kNotAValue);
    return false;
  }
  current_->reached = true;
  return true;
}

double CompareTestFileIO::handleTestDataFileValue(double value, const std::string& name,
                                                  bool compare, double relativeTolerancePercent,
                                                  double absoluteTolerance) {
  checkTolerance(relativeTolerancePercent);
  checkTolerance(absoluteTolerance);
  if (finished_) throw std::logic_error("Test-data file '" + path_ + "' is finished");
  if (!inStep_) throw std::logic_error("A value needs a step: handleTimeStamp comes first");
  if (mode_ == Mode::kRecord) return record(value, name);

  RecordedValue* recorded = nullptr;
  // In a step the file does not hold, recorded stays null: a replay then throws, and a compare run
  // returns the value unchecked.
  if (current_ != nullptr) {
    const auto found = current_->byName.find(name);
    if (found != current_->byName.end()) recorded = &current_->values[found->second];
  }
  if (mode_ == Mode::kReplay) {
    if (recorded == nullptr) {
      throw std::runtime_error("No recorded value '" + name + "' for step " +
                               std::to_string(timeStamp_) + " in '" + path_ + "'");
    }
    recorded->handled = true;
    return recorded->value;
  }
  if (recorded == nullptr) {
    // In an unknown step the values are not reported one by one, since handleTimeStamp has already
    // reported the step itself.
    if (compare && current_ != nullptr) {
      report(CompareTestReport::Kind::kValueNotRecorded, name, kNotAValue, value,
             relativeTolerancePercent, absoluteTolerance);
    }
    return value;
  }
  // Set even when compare is false, so a value that is only looked up does not count as missing at
  // the end of the step.
  recorded->handled = true;
  if (compare) {
    report_->countComparedValue();
    if (!withinTolerance(recorded->value, value, relativeTolerancePercent, absoluteTolerance)) {
      report(CompareTestReport::Kind::kValueDiffers, name, recorded->value, value,
             relativeTolerancePercent, absoluteTolerance);
    }
  }
  return recorded->value;
}

void CompareTestFileIO::finish() {
  if (finished_) return;
  finished_ = true;
  if (mode_ == Mode::kRecord) {
    out_.close();
    // A stream keeps its failure state, so this one check also catches writes that failed in
    // earlier steps.
    if (out_.fail()) throw std::runtime_error("Writing test-data file '" + path_ + "' failed");
    return;
  }
  closeStep();
  if (mode_ != Mode::kCompare) return;
  for (const auto& [timeStamp, step] : steps_) {
    if (!step.reached) {
      // Bypasses report, which would stamp the mismatch with the last step run instead of the
      // missing one.
      report_->addMismatch(
          {CompareTestReport::Kind::kStepNotRun, timeStamp, "", kNotAValue, kNotAValue});
    }
  }
}

bool CompareTestFileIO::withinTolerance(double recorded, double actual,
                                        double relativeTolerancePercent, double absoluteTolerance) {
  if (recorded == actual || (std::isnan(recorded) && std::isnan(actual))) return true;
  // An infinity or NaN matches only itself; a relative tolerance of an infinity would match all.
  if (!std::isfinite(recorded) || !std::isfinite(actual)) return false;
  const double difference = std::fabs(actual - recorded);
  // With a recorded 200 and the pair 1 / 0.5, an actual 201 fails: the difference of 1 is within
  // the relative limit of 2 but above 0.5.
  return difference <= std::fabs(recorded) * relativeTolerancePercent / 100 &&
         difference <= absoluteTolerance;
}

double CompareTestFileIO::record(double value, const std::string& name) {
  if (name.empty() || hasSpace(name) || name == kStepWord) {
    throw std::invalid_argument("'" + name + "' cannot name a test-data value");
  }
  if (!stepNames_.insert(name).second) {
    throw std::invalid_argument("Value '" + name + "' given twice in step " +
                                std::to_string(timeStamp_));
  }
  std::string line = name;
  line += ' ';
  appendNumber(line, value);
  line += '\n';
  out_ << line;
  return value;
}

void CompareTestFileIO::closeStep() {
  if (!inStep_) return;
  inStep_ = false;
  if (mode_ != Mode::kCompare || current_ == nullptr) return;
  for (RecordedValue& recorded : current_->values) {
    if (!recorded.handled) {
      report(CompareTestReport::Kind::kValueNotProduced, recorded.name, recorded.value, kNotAValue);
    }
    // Cleared so that a step entered again under the same time stamp is checked afresh.
    recorded.handled = false;
  }
}

void CompareTestFileIO::report(CompareTestReport::Kind kind, const std::string& name,
                               double recorded, double actual, double relativeTolerancePercent,
                               double absoluteTolerance) {
  report_->addMismatch(
      {kind, timeStamp_, name, recorded, actual, relativeTolerancePercent, absoluteTolerance});
}

void CompareTestFileIO::load() {
  std::ifstream in(path_, std::ios::in | std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open test-data file '" + path_ + "'");
  std::string line;
  std::size_t lineNumber = 0;
  RecordedStep* step = nullptr;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader)
        malformed(lineNumber, "expected the header '" + std::string(kHeader) + "'");
      continue;
    }
    if (line.empty()) continue;
    // Splits at the first space, so a second space ends up in the text and the line is refused, as
    // is a value line ending in a carriage return.
    const std::string::size_type space = line.find(' ');
    if (space == std::string::npos) malformed(lineNumber, "expected a name and a value");
    const std::string name = line.substr(0, space);
    const std::string text = line.substr(space + 1);
    if (name.empty() || hasSpace(text)) malformed(lineNumber, "expected a name and a value");
    if (name == kStepWord) {
      std::int64_t timeStamp = 0;
      if (!parseNumber(text, timeStamp))
        malformed(lineNumber, "'" + text + "' is not a time stamp");
      // Keyed by number, not by text: step 07 after step 7 counts as a duplicate.
      const auto inserted = steps_.emplace(timeStamp, RecordedStep{});
      if (!inserted.second) malformed(lineNumber, "step " + text + " appears twice");
      step = &inserted.first->second;
      continue;
    }
    if (step == nullptr) malformed(lineNumber, "a value before the first step");
    double value = 0.0;
    if (!parseNumber(text, value)) malformed(lineNumber, "'" + text + "' is not a number");
    // Stores the index the value is about to get: for the third value of a step that is 2. An
    // index stays valid when the vector grows.
    if (!step->byName.emplace(name, step->values.size()).second) {
      malformed(lineNumber, "value '" + name + "' appears twice in its step");
    }
    step->values.push_back(RecordedValue{name, value, false});
  }
  // The loop ends on a read error as well as at the end of the file; only the first sets bad.
  if (in.bad()) throw std::runtime_error("Cannot read test-data file '" + path_ + "'");
  if (lineNumber == 0) malformed(1, "the file is empty");
}

void CompareTestFileIO::malformed(std::size_t line, const std::string& reason) const {
  throw std::runtime_error("Malformed test-data file '" + path_ + "' at line " +
                           std::to_string(line) + ": " + reason);
}

}  // namespace ovix
