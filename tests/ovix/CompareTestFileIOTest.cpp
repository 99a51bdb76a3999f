/*
 * Runs CompareTestFileIO through its three modes on a small text recording: kRecord writes one,
 * kCompare sets new values against it and fills a CompareTestReport, and kReplay hands the
 * recorded values back. Calls follow one order throughout: handleTimeStamp() opens a step,
 * handleTestDataFileValue() passes the values of that step, and finish() closes the run. Tests
 * that need a recording make one in a temporary directory first, while the parsing tests read
 * files from the test data directory. Refusals are checked by exception type, and for unreadable
 * files also by the text of the message.
 */
#include "ovix/CompareTestFileIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ovix/CompareTestReport.h"
#include "support/TempDir.h"

namespace {

using ovix::CompareTestFileIO;
using Mode = ovix::CompareTestFileIO::Mode;
using Kind = replay::CompareTestReport::Kind;

// The macro must expand to a string literal, because it is joined to "/ovix/" by literal
// concatenation. The trailing slash lets the tests append a bare file name.
const std::string kDataDir = VELORIN_TEST_DATA_DIR "/ovix/";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies the whole stream buffer in one go, line ends included, so results can be compared with
// exact literals. A file that cannot be opened gives "", just as an empty one does.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records steps 0 to 2 with values a = step, b = 10 * step.
void recordThreeSteps(const std::string& path) {
  CompareTestFileIO file(path, Mode::kRecord);
  for (int step = 0; step < 3; ++step) {
    EXPECT_TRUE(file.handleTimeStamp(step));
    // While recording, the call returns the value it was given, so the caller goes on with its own
    // number.
    EXPECT_EQ(file.handleTestDataFileValue(step, "a", true, 0, 0), step);
    file.handleTestDataFileValue(10.0 * step, "b", true, 0, 0);
  }
  // Callers read the file only after this function returns, when finish() and the destructor have
  // both run.
  file.finish();
}

TEST(CompareTestFileIO, WritesTheDocumentedFormat) {
  test_support::TempDir dir;
  const std::string path = dir.file("run.txt");
  recordThreeSteps(path);
  // The header comes first, then a "step" line for each time stamp, followed by its values in the
  // order they were handed over. Whole numbers appear without a decimal point: 10.0 * 2 is written
  // as "20".
  EXPECT_EQ(contents(path),
            "velorin-test-data 1\nstep 0\na 0\nb 0\nstep 1\na 1\nb 10\nstep 2\na 2\nb 20\n");
}

TEST(CompareTestFileIO, ComparingTheRecordedRunFindsNoMismatch) {
  test_support::TempDir dir;
  const std::string path = dir.file("run.txt");
  recordThreeSteps(path);
  // Declared before the object that gets its address, so that it is destroyed after it.
  replay::CompareTestReport report;
  CompareTestFileIO file(path, Mode::kCompare, &report);
  for (int step = 0; step < 3; ++step) {
    EXPECT_TRUE(file.handleTimeStamp(step));
    EXPECT_EQ(file.handleTestDataFileValue(step, "a", true, 0, 0), step);
    file.handleTestDataFileValue(10.0 * step, "b", true, 0, 0);
  }
  file.finish();
  EXPECT_TRUE(report.passed()) << report.toString();
  // Three steps with two values each make six comparisons.
  EXPECT_EQ(report.getComparedValueCount(), 6u);
}

TEST(CompareTestFileIO, ReportsEveryKindOfMismatch) {
  test_support::TempDir dir;
  const std::string path = dir.file("run.txt");
  recordThreeSteps(path);
  replay::CompareTestReport report;
  CompareTestFileIO file(path, Mode::kCompare, &report);
  file.handleTimeStamp(0);
  // Comparing returns the recorded 0, not the 0.5 passed in. The difference of 0.5 exceeds the
  // absolute 0.2, and 0.1 % of a recorded 0 allows nothing at all.
  EXPECT_EQ(file.handleTestDataFileValue(0.5, "a", true, 0.1, 0.2), 0.0);  // differs
  file.handleTestDataFileValue(0, "b", true, 0, 0);
  // With the compare flag off, 99 against the recorded 0 leaves no entry in the report. It is also
  // the second "b" of this step, which comparing accepts although recording refuses a repeated
  // name.
  file.handleTestDataFileValue(99, "b", false, 0, 0);  // not compared
  file.handleTimeStamp(1);
  file.handleTestDataFileValue(1, "a", true, 0, 0);                  // b not produced
  // There is no recorded value to return here, so the caller gets its own 3 back.
  EXPECT_EQ(file.handleTestDataFileValue(3, "c", true, 0, 0), 3.0);  // not recorded
  EXPECT_FALSE(file.handleTimeStamp(7));                             // step not recorded
  file.handleTestDataFileValue(1, "a", true, 0, 0);  // inside an unrecorded step: nothing more
  file.finish();                                     // step 2 not run

  const auto& mismatches = report.getMismatches();
  ASSERT_EQ(mismatches.size(), 5u) << report.toString();
  // The order matters. That "b" was not produced can only be known once step 1 is left, so it
  // follows "c"; that step 2 was not run is known only at finish(), so it comes last.
  const struct {
    Kind kind;
    std::int64_t step;
    const char* name;
  } expected[] = {
      {Kind::kValueDiffers, 0, "a"},     {Kind::kValueNotRecorded, 1, "c"},
      {Kind::kValueNotProduced, 1, "b"}, {Kind::kStepNotRecorded, 7, ""},
      {Kind::kStepNotRun, 2, ""},
  };
  // The fatal size check above keeps this index within the five expected rows.
  for (std::size_t i = 0; i < mismatches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mismatches[i].kind, expected[i].kind);
    EXPECT_EQ(mismatches[i].timeStamp, expected[i].step);
    EXPECT_EQ(mismatches[i].name, expected[i].name);
  }
  EXPECT_EQ(mismatches[0].recorded, 0.0);
  EXPECT_EQ(mismatches[0].actual, 0.5);
  EXPECT_EQ(mismatches[0].relativeTolerancePercent, 0.1);
  EXPECT_EQ(mismatches[0].absoluteTolerance, 0.2);
  // Tolerances arrive with a handed-over value. For "b" in step 1 no such call was made, so NaN
  // stands in for them, while the recorded 10 is still known.
  EXPECT_TRUE(std::isnan(mismatches[2].absoluteTolerance)) << "nothing was handed over";
  EXPECT_EQ(mismatches[2].recorded, 10.0);
  EXPECT_EQ(report.toString(),
            "step 0: a differs: recorded 0, actual 0.5, tolerance 0.1 % and 0.2\n"
            "step 1: c was not recorded (actual 3)\n"
            "step 1: b was recorded (10) but not produced\n"
            "step 7 was not recorded\n"
            "step 2 was recorded but not run\n");
}

TEST(CompareTestFileIO, AValueMatchesWithinBothTolerancesAtOnce) {
  // The difference may exceed neither percent / 100 * |recorded| nor the absolute limit. For
  // {2000, 2019, 1, 0.01} the difference of 19 is within the relative 20 but beyond 0.01, so the
  // row fails. Equal infinities and a pair of NaNs must match although their difference is NaN,
  // which a plain test of the difference would reject.
  const struct {
    double recorded, actual, percent, absolute;
    bool matches;
  } rows[] = {
      {10, 10, 0, 0, true},
      {10, 10.0005, 100, 0.001, true},
      {10, 10.002, 100, 0.001, false},
      {100, 100.5, 1, 1e9, true},  // within 1 % of the recorded value
      {100, 102, 1, 1e9, false},
      {-100, -100.5, 1, 1e9, true},
      {100, 100.5, 0.01, 1e9, false},  // a percentage, not a fraction: 0.01 % is 0.01
      {100, 100.009, 0.01, 1e9, true},
      {0.5, 0.55, 1, 0.01, false},  // 0.05 lies beyond both 1 % (0.005) and 0.01
      {0.5, 0.504, 1, 0.01, true},
      {0.5, 0.509, 1, 0.01, false},  // within the absolute one only
      {2000, 2019, 1, 0.01, false},  // within the relative one only
      {1e6, 1e6 + 1, 0.0001, 0.0001, false},
      {0, 1e-9, 50, 1e-6, false},  // relative to a recorded 0 allows nothing
      {0, -0.0, 0, 0, true},
      {kNaN, kNaN, 0, 0, true},
      {kNaN, 1, 1e9, 1e9, false},
      {1, kNaN, 1e9, 1e9, false},
      {kInf, kInf, 0, 0, true},
      {kInf, -kInf, 1e9, 1e9, false},
  };
  for (const auto& row : rows) {
    // std::to_string prints six decimals, so a tiny value such as 1e-9 shows up as 0.000000 in the
    // trace.
    SCOPED_TRACE(std::to_string(row.recorded) + " vs " + std::to_string(row.actual));
    EXPECT_EQ(
        CompareTestFileIO::withinTolerance(row.recorded, row.actual, row.percent, row.absolute),
        row.matches);
  }
}

TEST(CompareTestFileIO, ReplayHandsBackRecordedValuesExactly) {
  test_support::TempDir dir;
  const std::string path = dir.file("values.txt");
  // Each value breaks some careless way of writing: 0.1 and 1/3 need enough digits to round-trip,
  // 4294967295 has more than the six digits a stream prints by default, 1e-300 vanishes in fixed
  // notation, and -0.0, the infinities and NaN need their sign or a spelling of their own.
  const double values[] = {0.1, 1e-300, -0.0, 4294967295.0, kInf, -kInf, kNaN, 1.0 / 3.0};
  {
    // The inner scope destroys the recorder before the same path is opened for replay.
    CompareTestFileIO file(path, Mode::kRecord);
    file.handleTimeStamp(0);
    for (std::size_t i = 0; i < std::size(values); ++i) {
      file.handleTestDataFileValue(values[i], "v" + std::to_string(i), true, 0, 0);
    }
    file.finish();
  }
  CompareTestFileIO file(path, Mode::kReplay);
  EXPECT_TRUE(file.handleTimeStamp(0));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    // The 0.0 passed in differs from nearly all the recorded values, so a replay that echoed its
    // argument would be noticed.
    const double replayed = file.handleTestDataFileValue(0.0, "v" + std::to_string(i), false, 0, 0);
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(replayed));
    } else {
      EXPECT_EQ(replayed, values[i]);
      // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
      EXPECT_EQ(std::signbit(replayed), std::signbit(values[i]));
    }
  }
  EXPECT_THROW(file.handleTestDataFileValue(0.0, "missing", false, 0, 0), std::runtime_error);
  EXPECT_FALSE(file.handleTimeStamp(1));
  // "v0" exists in step 0, but after an unrecorded time stamp replay does not fall back to the
  // earlier step.
  EXPECT_THROW(file.handleTestDataFileValue(0.0, "v0", false, 0, 0), std::runtime_error);
}

TEST(CompareTestFileIO, ReadsAShippedRecording) {
  CompareTestFileIO file(kDataDir + "recorded-run.txt", Mode::kReplay);
  // Fatal, because asking for a value outside a recorded step throws.
  ASSERT_TRUE(file.handleTimeStamp(0));
  EXPECT_EQ(file.handleTestDataFileValue(0, "Out[0].Range", false, 0, 0), 12.5);
  ASSERT_TRUE(file.handleTimeStamp(1));
  EXPECT_TRUE(std::isnan(file.handleTestDataFileValue(0, "Out[0].Range", false, 0, 0)));
  EXPECT_EQ(file.handleTestDataFileValue(0, "Out[0].Theta", false, 0, 0), -kInf);
}

TEST(CompareTestFileIO, RefusesMissingAndMalformedFiles) {
  const struct {
    const char* file;
    const char* error;
  } rows[] = {
      {"no-such-file.txt", "Cannot open test-data file '"},
      {"empty.txt", "at line 1: the file is empty"},
      {"missing-header.txt", "at line 1: expected the header 'velorin-test-data 1'"},
      {"value-before-step.txt", "at line 2: a value before the first step"},
      {"bad-number.txt", "at line 3: '1.2.3' is not a number"},
      {"bad-time-stamp.txt", "at line 2: 'zero' is not a time stamp"},
      {"repeated-step.txt", "at line 4: step 0 appears twice"},
      {"repeated-name.txt", "at line 4: value 'Out[0].Range' appears twice in its step"},
      {"extra-field.txt", "at line 3: expected a name and a value"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    // Both modes read an existing recording, so both must refuse the same files. The constructor
    // alone has to throw; no step is opened.
    for (Mode mode : {Mode::kCompare, Mode::kReplay}) {
      replay::CompareTestReport report;
      try {
        CompareTestFileIO file(kDataDir + row.file, mode, &report);
        ADD_FAILURE() << "file accepted";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(row.error), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(row.file), std::string::npos) << error.what();
      }
    }
  }
}

TEST(CompareTestFileIO, RefusesMisuse) {
  test_support::TempDir dir;
  const std::string path = dir.file("run.txt");
  EXPECT_THROW(CompareTestFileIO(dir.file("no/such/dir.txt"), Mode::kRecord), std::runtime_error);
  // Nothing exists at this path yet, and an absent file gives std::runtime_error. The other type
  // shows that the null report is noticed before the file is opened.
  EXPECT_THROW(CompareTestFileIO(path, Mode::kCompare, nullptr), std::invalid_argument);

  CompareTestFileIO file(path, Mode::kRecord);
  EXPECT_THROW(file.handleTestDataFileValue(1, "a", true, 0, 0), std::logic_error);  // no step
  file.handleTimeStamp(0);
  // A name is one field of a line, so it cannot be empty or hold white space, and "step" would
  // make a value line look like the start of a step.
  for (const char* name : {"", "two words", "tab\there", "step"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(file.handleTestDataFileValue(1, name, true, 0, 0), std::invalid_argument);
  }
  file.handleTestDataFileValue(1, "a", true, 0, 0);
  EXPECT_THROW(file.handleTestDataFileValue(2, "a", true, 0, 0), std::invalid_argument);
  EXPECT_THROW(file.handleTestDataFileValue(2, "b", true, -1, 0), std::invalid_argument);
  EXPECT_THROW(file.handleTestDataFileValue(2, "b", true, 0, kNaN), std::invalid_argument);
  EXPECT_THROW(file.handleTimeStamp(0), std::logic_error);
  file.finish();
  EXPECT_THROW(file.handleTimeStamp(5), std::logic_error);
  // The file holds just the accepted calls; the refused ones left no partial line behind.
  EXPECT_EQ(contents(path), "velorin-test-data 1\nstep 0\na 1\n");
}

}  // namespace
