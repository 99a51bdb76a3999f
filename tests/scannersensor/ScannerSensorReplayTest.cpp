/*
 * Tests a decorator that wraps an output IO and, once a compare test is initialized, records the
 * port's sensor records to a text file or compares them with an earlier recording. The tests fill
 * an array of three records that the port list points at, run one step to record it, change a
 * field and run a second step in compare mode. They then check the file's lines or the report's
 * mismatches. A step is initializeCompareTest, update, finalize, in that order. Other tests cover
 * the record count parameter, the names and the refusal of unusable port lists.
 */
#include "scannersensor/ScannerSensorReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovix/CompareTestFileIO.h"
#include "ovix/CompareTestReport.h"
#include "scannersensor/ScannerSensorIO.h"
#include "support/TempDir.h"
#include "velorin/ScannerSensorMessage.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;

// An output IO that leaves the port as the test set it.
class StillIO : public scannersensor::ScannerSensorIO {
 public:
  // The fixed name "still" is what NamesItselfOnBothSides expects back from the decorator's
  // getUniqueName.
  StillIO() : ScannerSensorIO("still") {}
  // Must stay empty: a write to the port here would replace the values that the tests put into the
  // records.
  void update(const std::vector<void*>& /*ports*/) override {}
  void registerDataInterfaces(const ovixio::OvixIOParameters& /*parameters*/) override {}
};

// Gives the lines without their newline characters. A file that can't be opened gives an empty
// vector, so the caller's comparison fails with a readable difference.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> result;
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Fills the sixteen compared fields plus Valid and Timestamp, which do not show up among the
// recorded lines. The fractions are powers of two, so they are exact in binary and have short
// decimal texts. TargetID is the largest uint32, which would come out as -1 if it were written as
// a signed 32-bit number.
Record validRecord() {
  Record record{};
  record.Valid = 1;
  record.Timestamp = 9.0;
  record.ActiveBeamID = 3;
  record.Range = 10;
  record.DopplerVelocity = 2;
  record.Theta = 0.5;
  record.Phi = 0.25;
  record.TargetID = 4294967295u;
  record.TargetTypeID = 6;
  record.EnergyLoss = -999;
  record.Alpha = 0.125;
  record.Beta = 0.0625;
  record.DopplerVelocityTranslationX = 1;
  record.DopplerVelocityTranslationY = 2;
  record.DopplerVelocityTranslationZ = 3;
  record.DopplerVelocityRotationX = 4;
  record.DopplerVelocityRotationY = 5;
  record.DopplerVelocityRotationZ = 6;
  return record;
}

class ScannerSensorReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ovixio::OvixIOParameters parameters;
    // The first value is the id and the second the record count. The count has to agree with the
    // size of the records array: the port is a bare pointer without a length, so a larger count
    // would lead past the array's end.
    parameters.addValue(1);
    parameters.addValue(3);
    decorator.initializeRuntime(parameters, "");
  }
  // With compare false the step is recorded to path, with true it is compared with what path
  // holds. The tests can call this repeatedly on one decorator because each call goes through the
  // full cycle from initializeCompareTest to finalize.
  void runOneStep(const std::string& path, bool compare) {
    decorator.initializeCompareTest(path, compare, &report);
    decorator.update(ports);
    decorator.finalize();
  }
  // Compares one step of the port as it is now with the test data at path.
  replay::CompareTestReport compareOneStep(const std::string& path) {
    // A new report for each call keeps mismatches of earlier comparisons out of the count that the
    // caller checks.
    replay::CompareTestReport compared;
    decorator.initializeCompareTest(path, true, &compared);
    decorator.update(ports);
    decorator.finalize();
    return compared;
  }

  test_support::TempDir dir;
  // Declared before the decorator, which is given its address; members are destroyed in reverse
  // order, so the report outlives the decorator.
  replay::CompareTestReport report;
  replay::ScannerSensorReplay decorator{std::make_unique<StillIO>()};
  // Zeroed, so Valid is 0 and a record counts only once a test assigns validRecord() to it.
  Record records[3] = {};
  // One port entry, the address of the first record. It points into this fixture, so changes to
  // records are seen by the next update without touching ports.
  std::vector<void*> ports{records};
};

TEST_F(ScannerSensorReplayTest, HandsOverTheSixteenFieldsOfEachValidRecord) {
  // Only the last record is valid, which shows that the index in "Out[2]" is the position in the
  // array and not a running number of valid records.
  records[2] = validRecord();
  runOneStep(dir.file("run.txt"), false);
  EXPECT_EQ(lines(dir.file("run.txt")), (std::vector<std::string>{
                                            "velorin-test-data 1",
                                            "step 0",
                                            "Out[2].ActiveBeamID 3",
                                            "Out[2].Range 10",
                                            "Out[2].DopplerVelocity 2",
                                            "Out[2].Theta 0.5",
                                            "Out[2].Phi 0.25",
                                            "Out[2].TargetID 4294967295",
                                            "Out[2].TargetTypeID 6",
                                            "Out[2].EnergyLoss -999",
                                            "Out[2].Alpha 0.125",
                                            "Out[2].Beta 0.0625",
                                            "Out[2].DopplerVelocityTranslationX 1",
                                            "Out[2].DopplerVelocityTranslationY 2",
                                            "Out[2].DopplerVelocityTranslationZ 3",
                                            "Out[2].DopplerVelocityRotationX 4",
                                            "Out[2].DopplerVelocityRotationY 5",
                                            "Out[2].DopplerVelocityRotationZ 6",
                                        }));
}

// Records with Valid 0 add no value lines, yet the step itself is still written, so a recording
// keeps its step count even when nothing is detected.
TEST_F(ScannerSensorReplayTest, ClearedRecordsGiveOnlyTheTimeStamp) {
  runOneStep(dir.file("run.txt"), false);
  EXPECT_EQ(lines(dir.file("run.txt")),
            (std::vector<std::string>{"velorin-test-data 1", "step 0"}));
}

TEST_F(ScannerSensorReplayTest, AnAngleChangeOfAFewHundredthsOfARadianIsReported) {
  records[0] = validRecord();  // Theta 0.5 rad
  const std::string path = dir.file("run.txt");
  runOneStep(path, false);
  const struct {
    double change;
    bool reported;
  } rows[] = {{0.05, true}, {-0.05, true}, {0.004, false}, {-0.004, false}};
  // For a recorded 0.5 the one percent tolerance is 0.005, tighter than the absolute 0.01. A
  // change of 0.004 therefore passes and 0.05 is reported, in both directions.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    records[0].Theta = 0.5 + row.change;
    const replay::CompareTestReport compared = compareOneStep(path);
    EXPECT_EQ(compared.getMismatches().size(), row.reported ? 1u : 0u) << compared.toString();
  }
}

// Each compared field of the record with its tolerance pair: percent of the recorded value,
// then absolute.
struct ToleratedField {
  // Also the tail of the name in a mismatch: "Range" is reported as "Out[0].Range".
  const char* name;
  // Byte position within Record, which lets setField reach a field chosen at run time.
  std::size_t offset;
  bool isUnsigned;  // a uint32 field; the others are doubles
  double percent;
  double absolute;
};

// Name and offset come from the same token, so they can't drift apart, and renaming a member of
// Record breaks the build here instead of leaving a stale string.
#define VELORIN_DOUBLE_FIELD(name, percent, absolute) \
  { #name, offsetof(Record, name), false, percent, absolute }
#define VELORIN_UNSIGNED_FIELD(name, percent, absolute) \
  { #name, offsetof(Record, name), true, percent, absolute }

// Holds one row for each of the sixteen compared fields. A change to the compared set has to be
// carried through to this table, to the expected lines in the first test and to the counts of 16.
const ToleratedField kToleratedFields[] = {
    VELORIN_UNSIGNED_FIELD(ActiveBeamID, 0.0001, 0.0001),
    VELORIN_DOUBLE_FIELD(Range, 0.001, 0.001),
    VELORIN_DOUBLE_FIELD(DopplerVelocity, 0.1, 0.05),
    VELORIN_DOUBLE_FIELD(Theta, 1.0, 0.01),
    VELORIN_DOUBLE_FIELD(Phi, 1.0, 0.01),
    VELORIN_UNSIGNED_FIELD(TargetID, 0.0001, 0.0001),
    VELORIN_UNSIGNED_FIELD(TargetTypeID, 0.0001, 0.0001),
    VELORIN_DOUBLE_FIELD(EnergyLoss, 0.01, 0.01),
    VELORIN_DOUBLE_FIELD(Alpha, 1.0, 0.01),
    VELORIN_DOUBLE_FIELD(Beta, 1.0, 0.01),
    VELORIN_DOUBLE_FIELD(DopplerVelocityTranslationX, 0.0001, 0.0001),
    VELORIN_DOUBLE_FIELD(DopplerVelocityTranslationY, 0.0001, 0.0001),
    VELORIN_DOUBLE_FIELD(DopplerVelocityTranslationZ, 0.0001, 0.0001),
    VELORIN_DOUBLE_FIELD(DopplerVelocityRotationX, 0.01, 0.01),
    VELORIN_DOUBLE_FIELD(DopplerVelocityRotationY, 0.01, 0.01),
    VELORIN_DOUBLE_FIELD(DopplerVelocityRotationZ, 0.01, 0.01),
};

#undef VELORIN_DOUBLE_FIELD
#undef VELORIN_UNSIGNED_FIELD

// Writes through memcpy because the target's type is known only from the flag. For an unsigned
// field the value must lie within the uint32 range, since converting a double outside it is
// undefined; the largest used here is 1e9.
void setField(Record& record, const ToleratedField& field, double value) {
  auto* bytes = reinterpret_cast<unsigned char*>(&record) + field.offset;
  if (field.isUnsigned) {
    const auto number = static_cast<std::uint32_t>(value);
    std::memcpy(bytes, &number, sizeof number);
  } else {
    std::memcpy(bytes, &value, sizeof value);
  }
}

TEST_F(ScannerSensorReplayTest, EachFieldMatchesWithinBothOfItsOwnTolerances) {
  // Per double field two recorded values: a small one, where the relative tolerance is a tenth
  // of the absolute one and decides, and a large one, where the absolute tolerance is a tenth of
  // the relative one and decides. Just inside the deciding tolerance matches; just beyond it
  // does not, though it lies within the other one. A uint32 field changes by whole numbers
  // only, and a change of 1 is beyond its absolute tolerance however large the value.
  const std::string path = dir.file("run.txt");
  for (const ToleratedField& field : kToleratedFields) {
    SCOPED_TRACE(field.name);
    // Where both tolerances allow the same difference.
    const double even = 100 * field.absolute / field.percent;
    // For Theta, with 1 percent and 0.01, both tolerances meet at 1, so small is 0.1 and large is
    // 10. At 0.1 the relative limit is 0.001; at 10 it would be 0.1, so the absolute 0.01 decides.
    const double small = field.isUnsigned ? 10 : even / 10;
    const double large = field.isUnsigned ? 1e9 : even * 10;
    const double relative = small * field.percent / 100;
    const double absolute = field.absolute;
    struct Probe {
      double recorded, actual;
      bool matches;
    };
    std::vector<Probe> probes;
    if (field.isUnsigned) {
      probes.push_back({small, small, true});
      probes.push_back({small, small + 1, false});
      probes.push_back({large, large - 1, false});
    } else {
      // The factors 0.95 and 1.2 keep clear of the exact limit, where rounding could tip the
      // result. For Theta, 0.1 against 0.10095 matches and 0.1 against 0.0988 does not.
      probes.push_back({small, small + 0.95 * relative, true});
      probes.push_back({small, small - 1.2 * relative, false});
      probes.push_back({large, large - 0.95 * absolute, true});
      probes.push_back({large, large + 1.2 * absolute, false});
    }
    for (const Probe& probe : probes) {
      SCOPED_TRACE(std::to_string(probe.recorded) + " recorded, " + std::to_string(probe.actual) +
                   " compared");
      // Starting again from the same record leaves the probed field as the only difference, so at
      // most one mismatch can be right.
      records[0] = validRecord();
      setField(records[0], field, probe.recorded);
      runOneStep(path, false);
      setField(records[0], field, probe.actual);
      const replay::CompareTestReport compared = compareOneStep(path);
      // Sixteen values from the one valid record. This also guards the matching probes, which
      // would pass just as well if nothing had been compared.
      EXPECT_EQ(compared.getComparedValueCount(), 16u);
      if (probe.matches) {
        EXPECT_TRUE(compared.passed()) << compared.toString();
      } else {
        // ASSERT and not EXPECT, because the next line reads element 0, which an empty list
        // doesn't have.
        ASSERT_EQ(compared.getMismatches().size(), 1u) << compared.toString();
        EXPECT_EQ(compared.getMismatches()[0].name, std::string("Out[0].") + field.name);
      }
    }
  }
}

TEST_F(ScannerSensorReplayTest, IdsMatchOnlyWhenEqualAndAnglesWithinOnePercent) {
  const std::string path = dir.file("run.txt");
  const struct {
    const char* name;
    // Plain function pointers suffice since the lambdas below capture nothing.
    void (*recorded)(Record&);
    void (*actual)(Record&);
    const char* reported;  // null: compares clean
  } rows[] = {
      {"target id off by one at a million", [](Record& r) { r.TargetID = 1000000; },
       [](Record& r) { r.TargetID = 1000001; }, "Out[0].TargetID"},
      {"beam id -1 against -2", [](Record& r) { r.ActiveBeamID = static_cast<std::uint32_t>(-1); },
       [](Record& r) { r.ActiveBeamID = static_cast<std::uint32_t>(-2); }, "Out[0].ActiveBeamID"},
      {"Theta 0.3 against 0.305", [](Record& r) { r.Theta = 0.3; },
       [](Record& r) { r.Theta = 0.305; }, "Out[0].Theta"},
      {"identical values", [](Record& r) { r.TargetID = 1000000; },
       [](Record& r) { r.TargetID = 1000000; }, nullptr},
  };
  // At 1000000 the relative tolerance of 0.0001 percent allows a difference of 1, so only the
  // absolute one catches the neighbouring id. For Theta it is the other way round: 0.005 is within
  // the absolute 0.01 but beyond 1 percent of 0.3, which is 0.003.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    records[0] = validRecord();
    row.recorded(records[0]);
    runOneStep(path, false);
    records[0] = validRecord();
    row.actual(records[0]);
    const replay::CompareTestReport compared = compareOneStep(path);
    EXPECT_EQ(compared.getComparedValueCount(), 16u);
    if (row.reported == nullptr) {
      EXPECT_TRUE(compared.passed()) << compared.toString();
    } else {
      ASSERT_EQ(compared.getMismatches().size(), 1u) << compared.toString();
      EXPECT_EQ(compared.getMismatches()[0].name, row.reported);
    }
  }
}

TEST_F(ScannerSensorReplayTest, RecordCountFromTheParameters) {
  const struct {
    double value;
    std::int32_t expected;
  } accepted[] = {{5.7, 5}, {3, 3}, {-0.5, 0}, {2147483647.0, 2147483647}};
  // The fraction is cut off towards zero, so 5.7 gives 5 and -0.5 gives 0, which is not negative.
  // The largest int32 is accepted too; no update follows, so the three records are never read with
  // that count.
  for (const auto& row : accepted) {
    SCOPED_TRACE(row.value);
    ovixio::OvixIOParameters parameters;
    parameters.addValue(1);
    parameters.addValue(row.value);
    decorator.initializeReplayParameters(parameters);
    EXPECT_EQ(decorator.getRecordCount(), row.expected);
  }
  // Covers negative counts, values that are not finite and the first whole numbers outside the
  // int32 range on either side.
  const double refused[] = {-1,
                            -2147483648.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            2147483648.0,
                            -2147483649.0};
  for (double value : refused) {
    SCOPED_TRACE(value);
    ovixio::OvixIOParameters parameters;
    parameters.addValue(1);
    parameters.addValue(value);
    EXPECT_THROW(decorator.initializeReplayParameters(parameters), std::runtime_error);
  }
  ovixio::OvixIOParameters negative;
  negative.addValue(1);
  negative.addValue(-1.5);
  // Caught by hand because the text is checked as well. It names -1 for the given -1.5, so the
  // message shows the count after truncation.
  try {
    decorator.initializeReplayParameters(negative);
    ADD_FAILURE() << "negative record count accepted";
  } catch (const std::runtime_error& error) {
    // The output IO's text for the same parameter.
    EXPECT_STREQ(error.what(), "Invalid parameter value: record count -1 is negative.");
  }
  // Without a second value the lookup itself fails, hence out_of_range and not the runtime_error
  // of a bad value.
  ovixio::OvixIOParameters onlyId;
  onlyId.addValue(1);
  EXPECT_THROW(decorator.initializeReplayParameters(onlyId), std::out_of_range);
}

TEST_F(ScannerSensorReplayTest, NamesItselfOnBothSides) {
  // Both bases offer getClassName, so each is asked through its own reference. The unique name, in
  // contrast, is the wrapped IO's.
  const replay::CaptureReplay& replaySide = decorator;
  const ovixio::IOvixIO& ioSide = decorator;
  EXPECT_EQ(replaySide.getClassName(), "ScannerSensorReplay");
  EXPECT_EQ(ioSide.getClassName(), "ScannerSensorReplay");
  EXPECT_EQ(ioSide.getUniqueName(), "still");
}

TEST_F(ScannerSensorReplayTest, WithoutCompareTestNothingIsHandedOver) {
  records[0] = validRecord();
  // No initializeCompareTest has run, so even a valid record is passed over and no replay context
  // comes into being.
  decorator.compareRecords(ports, true);
  decorator.compareRecords({}, false);  // the port is not even looked at
  EXPECT_EQ(decorator.getReplayContext(), nullptr);
}

TEST_F(ScannerSensorReplayTest, RefusesAPortListWithoutFirstBlock) {
  // Needed first: without a compare test compareRecords returns before it looks at the ports, and
  // neither call below would throw.
  decorator.initializeCompareTest(dir.file("run.txt"), false, &report);
  EXPECT_THROW(decorator.compareRecords({}, false), std::runtime_error);
  EXPECT_THROW(decorator.compareRecords({nullptr}, false), std::runtime_error);
}

}  // namespace
