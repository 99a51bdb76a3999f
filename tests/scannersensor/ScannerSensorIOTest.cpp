/*
 * Drives a scanner IO with published results and checks the bytes it writes to an output port. The
 * fixture fills the port with a stale pattern, which lets a test tell filled records, zeroed
 * records and untouched memory apart. A test calls start to size the port and initialize the IO,
 * then step to publish a result and update. Other tests compare the stored result with a plain
 * protobuf parse, provoke failures, or run two IOs side by side. The record layout itself is
 * compared with what a C compiler computes.
 */
#include "scannersensor/ScannerSensorIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "ovix/DataProvider.h"
#include "support/MessageEquality.h"
#include "support/ScannerResults.h"
#include "support/WireBytes.h"
#include "velorin/ScannerSensorMessage.h"

extern "C" {
// These are defined in a C source file, so they report the layout a C compiler sees. C linkage
// carries no parameter types: a signature changed on one side only would still link.
std::size_t velorinRecordSizeInC(void);
std::size_t velorinRecordOffsetInC(int field);
}

namespace {

using Record = VELORIN_SCANNERSENSOR_MESSAGE;
constexpr int kSensorId = 5;
// Differs from 0 and from a Valid of 1, so an untouched record cannot pass for a cleared or a
// filled one.
constexpr unsigned char kStale = 0xAB;

// The scanner IO with the smallest data-interface registration: {id, records}.
class TestScannerIO : public scannersensor::ScannerSensorIO {
 public:
  using ScannerSensorIO::ScannerSensorIO;
  // Reads the parameters by position, id first and record limit second, so callers must add them
  // in that order. With id 5 the key becomes "sensorResult:uniqueID=5".
  void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override {
    maxRecords = static_cast<std::int32_t>(parameters.getValue(1));
    registerDataInterface(
        "ovix/lidarresultmodel",
        replaceValueInString("sensorResult:uniqueID=%d", static_cast<int>(parameters.getValue(0))),
        true, false, &dataInterfaceIndex);
  }
};

// A port of `capacity` records filled with stale bytes, and an IO that fills `maxRecords`.
class ScannerSensorIOTest : public ::testing::Test {
 protected:
  // The capacity must exceed maxRecords, because tests look at the record just past the limit.
  // Assigning the port may move its memory, so the pointer in ports is taken afterwards, and
  // nothing may resize the port until the next start. Table tests call this once per row on the
  // same IO, which gives each row a stale port again.
  void start(int maxRecords, std::size_t capacity = 8) {
    port.assign(capacity * sizeof(Record), kStale);
    ports = {port.data()};
    ovixio::OvixIOParameters parameters;
    parameters.addValue(kSensorId);
    parameters.addValue(maxRecords);
    io.setDataProvider(&host.provider());
    io.initializeRuntime(parameters, "");
  }
  // Publishing comes first because update reads whatever the data object holds at that moment.
  void step(const pb::ScannerSensorResult& result) {
    host.publish(kSensorId, result);
    io.update(ports);
  }
  // The index is not checked; it must stay below the capacity given to start.
  const Record& record(std::size_t i) const {
    return reinterpret_cast<const Record*>(port.data())[i];
  }
  // Compares bytes rather than fields, so padding counts too, and a negative zero in a double
  // would not pass as cleared.
  bool isZero(std::size_t i) const {
    const auto* bytes = port.data() + i * sizeof(Record);
    for (std::size_t b = 0; b < sizeof(Record); ++b) {
      if (bytes[b] != 0) return false;
    }
    return true;
  }
  bool isStale(std::size_t i) const {
    const auto* bytes = port.data() + i * sizeof(Record);
    for (std::size_t b = 0; b < sizeof(Record); ++b) {
      if (bytes[b] != kStale) return false;
    }
    return true;
  }

  // Declared before the IO and therefore destroyed after it, since the IO is given a pointer to
  // the host's provider. The tested id is the middle one of three, at index 1, so a lookup that
  // merely took the first entry would show.
  test_support::ResultHost host{{3, kSensorId, 9}};
  TestScannerIO io{"scanner"};
  std::vector<unsigned char> port;
  std::vector<void*> ports;
};

// Copies the bytes out instead of casting the pointer, so any offset works whatever its alignment.
template <class T>
T at(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Valid takes one byte and is followed by 7 bytes of padding, as Timestamp starts at 8.
// ActiveBeamID at 16 takes 4 bytes and leaves 20 to 23 unused before Range at 24. The list must
// keep the order of the C table, since only the index links the two.
TEST(ScannerSensorMessage, LayoutIsTheSameInC) {
  EXPECT_EQ(velorinRecordSizeInC(), sizeof(Record));
  const std::size_t offsets[] = {0,  8,  16, 24, 32, 40,  48,  56,  60,
                                 64, 72, 80, 88, 96, 104, 112, 120, 128};
  for (int field = 0; field < static_cast<int>(std::size(offsets)); ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(velorinRecordOffsetInC(field), offsets[field]);
  }
}

// Every field gets a different value, so two swapped fields cannot cancel out. The doubles are all
// exact in binary, which is why plain equality is enough. The object's name is set although the
// record has no place for it.
TEST_F(ScannerSensorIOTest, FillsEveryFieldAtItsOffset) {
  start(1);
  pb::ScannerSensorResult result;
  result.mutable_simulationtime()->set_timestamp(12.25);
  pb::BeamResult* beam = result.add_beamresult();
  beam->set_beamid(77);
  pb::ObjectResult* object = beam->add_objectresult();
  object->set_numericalid(123);
  object->set_range(1.5);
  object->set_dopplervelocity(2.5);
  object->mutable_detectionangle()->set_azimuth(3.5);
  object->mutable_detectionangle()->set_elevation(4.5);
  object->set_objecttypeid(456);
  object->set_returnflux(5.5);
  object->mutable_incidenceangle()->set_azimuth(6.5);
  object->mutable_incidenceangle()->set_elevation(7.5);
  object->mutable_dopplervelocitytranslation()->set_x(8.5);
  object->mutable_dopplervelocitytranslation()->set_y(9.5);
  object->mutable_dopplervelocitytranslation()->set_z(10.5);
  object->mutable_dopplervelocityrotation()->set_x(11.5);
  object->mutable_dopplervelocityrotation()->set_y(12.5);
  object->mutable_dopplervelocityrotation()->set_z(13.5);
  object->set_name("not carried");
  step(result);

  EXPECT_EQ(at<std::uint8_t>(port, 0), 1);
  // The port started out stale, so zeros here mean that the IO writes the padding as well as the
  // fields.
  for (std::size_t padding : {1, 2, 3, 4, 5, 6, 7, 20, 21, 22, 23}) {
    SCOPED_TRACE(padding);
    EXPECT_EQ(port[padding], 0);
  }
  EXPECT_EQ(at<std::uint32_t>(port, 16), 77u);
  EXPECT_EQ(at<std::uint32_t>(port, 56), 123u);
  EXPECT_EQ(at<std::uint32_t>(port, 60), 456u);
  const std::pair<std::size_t, double> doubles[] = {
      {8, 12.25}, {24, 1.5}, {32, 2.5}, {40, 3.5},   {48, 4.5},   {64, 5.5},   {72, 6.5},
      {80, 7.5},  {88, 8.5}, {96, 9.5}, {104, 10.5}, {112, 11.5}, {120, 12.5}, {128, 13.5},
  };
  for (const auto& [offset, expected] : doubles) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(at<double>(port, offset), expected);
  }
  EXPECT_TRUE(isStale(1));  // beyond maxRecords: not the IO's
}

// Objects are taken beam by beam until the limit is reached. With {2, 2} and a limit of 3, the
// records hold 0 and 1 from beam 0 and 1000 from beam 1, while 1001 is dropped. An empty beam uses
// no record, but the beams after it keep their ids: 2001 / 1000 gives beam 2.
TEST_F(ScannerSensorIOTest, FillsBeamByBeamUpToTheLimit) {
  const struct {
    const char* name;
    int maxRecords;
    std::vector<int> objectsPerBeam;
    std::vector<std::uint32_t> expectedTargets;  // TargetID = 1000 * beam + object
  } rows[] = {
      {"no beams", 3, {}, {}},
      {"one beam over the limit", 3, {5}, {0, 1, 2}},
      {"limit across beams", 3, {2, 2}, {0, 1, 1000}},
      {"empty beam skipped", 4, {1, 0, 2}, {0, 2000, 2001}},
      {"fewer objects than records", 5, {2}, {0, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    start(row.maxRecords);
    // Nine objects exceed the largest limit of 5, so all the IO's records are filled here.
    // Whatever the next step does not fill must then have been zeroed by it.
    step(test_support::makeResult(kSensorId, {9}));  // a full port from an earlier step
    step(test_support::makeResult(kSensorId, row.objectsPerBeam));
    for (std::size_t i = 0; i < static_cast<std::size_t>(row.maxRecords); ++i) {
      SCOPED_TRACE(i);
      if (i < row.expectedTargets.size()) {
        EXPECT_EQ(record(i).Valid, 1);
        EXPECT_EQ(record(i).TargetID, row.expectedTargets[i]);
        EXPECT_EQ(record(i).ActiveBeamID, row.expectedTargets[i] / 1000);
        EXPECT_EQ(record(i).Timestamp, 2.5);
      } else {
        EXPECT_TRUE(isZero(i));
      }
    }
    EXPECT_TRUE(isStale(static_cast<std::size_t>(row.maxRecords)));
  }
}

// Steps the same result onto a stale port and onto a zeroed one. Equal bytes show that nothing in
// the IO's records depends on what the port held before.
TEST_F(ScannerSensorIOTest, WritesThePortAsClearingItFirstWould) {
  const struct {
    const char* name;
    std::vector<int> objectsPerBeam;
  } rows[] = {
      {"full", {3, 4}},
      {"partial", {1, 0, 2}},
      {"empty", {}},
  };
  constexpr int kRecords = 5;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    start(kRecords);
    const pb::ScannerSensorResult result = test_support::makeResult(kSensorId, row.objectsPerBeam);
    step(result);
    // A copy is needed because the second step writes into the same port.
    const std::vector<unsigned char> written = port;

    // Filling in place keeps the buffer where it is, so the pointer in ports still holds.
    std::fill(port.begin(), port.end(), 0);
    step(result);
    // Only the IO's own records are compared: beyond them the first run has stale bytes and the
    // second has zeros.
    EXPECT_TRUE(
        std::equal(port.begin(), port.begin() + kRecords * sizeof(Record), written.begin()));
  }
}

TEST_F(ScannerSensorIOTest, RecordsAreThoseOfTheWholeResultInAnyFieldOrder) {
  using namespace test_support::wire;
  // Results of some 560 kB, which the IO parses in several blocks, writing records in between.
  const std::string id = tag(pb::ScannerSensorResult::kUniqueIDFieldNumber, 0) + varint(kSensorId);
  // 2000 beams of 2 objects make 4000 records. A limit of 5000 leaves 1000 records to be zeroed,
  // while a limit of 1000 is reached after 500 beams, long before the input ends.
  const std::string many = beams(std::vector<int>(2000, 2));
  const std::string half = beams(std::vector<int>(1000, 2));
  // A last beam whose own bytes end like a simulation time: an unknown field holding them.
  pb::BeamResult odd;
  odd.set_beamid(300);
  test_support::fillObject(*odd.add_objectresult(), 300, 0);
  // The whole input then ends in the bytes of a simulation time that belongs to the beam, so
  // looking at the tail alone would give 99.5. The expected time stamp is 0.
  const std::string oddEnding =
      delimited(pb::ScannerSensorResult::kBeamResultFieldNumber,
                odd.SerializeAsString() + delimited(99, simulationTime(99.5)));
  // An empty simulation time is merged into an earlier one and does not replace it, so a stamp
  // already read must survive.
  const std::string noStamp = delimited(pb::ScannerSensorResult::kSimulationTimeFieldNumber, "");
  const struct {
    const char* name;
    std::string bytes;
    int maxRecords;
    double timestamp;
  } rows[] = {
      {"time stamp last, as encoded", id + many + simulationTime(7.25), 5000, 7.25},
      {"time stamp first", id + simulationTime(7.25) + many, 5000, 7.25},
      {"time stamp first, port full early", id + simulationTime(7.25) + many, 1000, 7.25},
      {"the second time stamp wins", id + simulationTime(1.0) + many + simulationTime(7.25), 5000,
       7.25},
      {"a later simulation time without stamp", id + simulationTime(7.25) + many + noStamp, 5000,
       7.25},
      {"no simulation time", id + many, 5000, 0.0},
      {"negative zero first", id + simulationTime(-0.0) + many, 5000, -0.0},
      {"beams after the time stamp", id + half + simulationTime(7.25) + half, 5000, 7.25},
      {"an ending that only looks like a time stamp", id + many + oddEnding, 5000, 0.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // One record more than the limit leaves room for the stale check at the end; the default
    // capacity of 8 would be far too small.
    start(row.maxRecords, static_cast<std::size_t>(row.maxRecords) + 1);
    host.publishBytes(kSensorId, row.bytes);
    io.update(ports);

    pb::ScannerSensorResult whole;
    // A single protobuf parse of the same bytes serves as the reference for both the stored result
    // and the records.
    ASSERT_TRUE(whole.ParseFromString(row.bytes));
    // The stored result must be complete even when the port is full early: with a limit of 1000 it
    // still holds all 2000 beams.
    EXPECT_EQ(io.getResult().SerializeAsString(), whole.SerializeAsString());
    // Index of the first record that is not the object's, or the records written.
    const auto firstWrong = [&] {
      std::size_t i = 0;
      for (const pb::BeamResult& beam : whole.beamresult()) {
        for (const pb::ObjectResult& object : beam.objectresult()) {
          // Checked before the record is read, so the comparison stops at the limit and never
          // takes the stale record for an object's.
          if (i == static_cast<std::size_t>(row.maxRecords)) return i;
          const Record& actual = record(i);
          // The time stamp is compared as bytes because -0.0 == 0.0 holds, and the negative zero
          // row would otherwise pass with the sign lost.
          if (actual.Valid != 1 ||
              actual.TargetID != static_cast<std::uint32_t>(object.numericalid()) ||
              actual.ActiveBeamID != static_cast<std::uint32_t>(beam.beamid()) ||
              actual.Range != object.range() ||
              std::memcmp(&actual.Timestamp, &row.timestamp, sizeof row.timestamp) != 0) {
            return i;
          }
          ++i;
        }
      }
      return i;
    };
    std::size_t objects = 0;
    for (const pb::BeamResult& beam : whole.beamresult()) objects += beam.objectresult_size();
    // If all records match, firstWrong returns exactly this number: min(4000, 1000) = 1000 when
    // the port is full, min(4000, 5000) = 4000 when it is not.
    const std::size_t written = std::min(objects, static_cast<std::size_t>(row.maxRecords));
    EXPECT_EQ(firstWrong(), written);
    for (std::size_t i = written; i < static_cast<std::size_t>(row.maxRecords); ++i) {
      // Stops at the first failure, as up to 1000 records may be checked here.
      ASSERT_TRUE(isZero(i)) << i;
    }
    EXPECT_TRUE(isStale(static_cast<std::size_t>(row.maxRecords)));
  }
}

// A value that was not set arrives as its field's default, which is -999 for the energy loss and
// not 0. Negative ids wrap modulo 2^32 in the unsigned record fields: -1 becomes 4294967295 and -2
// becomes 4294967294.
TEST_F(ScannerSensorIOTest, AbsentValuesGiveTheirDefaults) {
  start(2);
  pb::ScannerSensorResult result;  // no simulation time
  pb::BeamResult* beam = result.add_beamresult();
  beam->set_beamid(-1);
  beam->add_objectresult()->set_range(4.0);  // nothing else set
  pb::ObjectResult* negative = beam->add_objectresult();
  negative->set_numericalid(-2);
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
  // direct int literal. It wraps to 2147483648.
  negative->set_objecttypeid(-2147483647 - 1);
  step(result);

  const Record& bare = record(0);
  EXPECT_EQ(bare.Range, 4.0);
  EXPECT_EQ(bare.Timestamp, 0.0);
  EXPECT_EQ(bare.EnergyLoss, -999.0);
  EXPECT_EQ(bare.ActiveBeamID, 4294967295u);
  for (double value : {bare.Theta, bare.Phi, bare.Alpha, bare.Beta, bare.DopplerVelocity,
                       bare.DopplerVelocityTranslationX, bare.DopplerVelocityTranslationY,
                       bare.DopplerVelocityTranslationZ, bare.DopplerVelocityRotationX,
                       bare.DopplerVelocityRotationY, bare.DopplerVelocityRotationZ}) {
    EXPECT_EQ(value, 0.0);
  }
  EXPECT_EQ(bare.TargetID, 0u);
  EXPECT_EQ(record(1).TargetID, 4294967294u);
  EXPECT_EQ(record(1).TargetTypeID, 2147483648u);
}

// The provider is taken away after a normal start, so it is the only thing that is wrong. The
// error must come before any write to the port, unlike a failed read, which leaves the records
// zeroed.
TEST_F(ScannerSensorIOTest, WithoutDataProviderThePortStaysUntouched) {
  start(3);
  io.setDataProvider(nullptr);
  try {
    io.update(ports);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Data-provider not set");
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(isStale(i));
}

// An empty list and a null first entry must give the same error. A valid result is published
// first, so the port list is the only possible cause.
TEST_F(ScannerSensorIOTest, RefusesAPortListWithoutFirstBlock) {
  start(3);
  host.publish(kSensorId, test_support::makeResult(kSensorId, {1}));
  for (const std::vector<void*>& bad : {std::vector<void*>{}, std::vector<void*>{nullptr}}) {
    try {
      io.update(bad);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "ScannerSensorIO::update(): No output port memory");
    }
  }
}

// After a failed read the IO's records are zero and its result is empty, so a caller who goes on
// cannot take old data for new.
TEST_F(ScannerSensorIOTest, AFailedReadPublishesNothing) {
  // A beam description (field 3, bytes) with a broken varint inside: as a scanner result, field 3
  // is a beam result that does not parse.
  auto lidars = std::make_unique<pb::LidarModel>();
  pb::ScannerSensor* sensor = lidars->add_sensor()->mutable_scannersensor();
  sensor->mutable_sensorbase()->set_uniqueid(kSensorId);
  sensor->mutable_defaultbeaminfo()->set_description(std::string("\x08\xff\xff", 3));
  host.provider().addDataObject("ovix/lidarmodel", std::move(lidars));

  // The base registers first and sets maxRecords. The second registration then overwrites
  // dataInterfaceIndex, so update reads the beam description instead of the scanner result.
  struct MisdirectedIO : TestScannerIO {
    using TestScannerIO::TestScannerIO;
    void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override {
      TestScannerIO::registerDataInterfaces(parameters);
      registerDataInterface("ovix/lidarmodel",
                            "sensor:scannersensor.sensorBase.uniqueID=5/scannersensor/"
                            "defaultBeamInfo",
                            true, false, &dataInterfaceIndex);
    }
  } misdirected("misdirected");
  // This start prepares the port only; the misdirected IO needs its own parameters and provider
  // but writes through the same ports.
  start(4);
  ovixio::OvixIOParameters parameters;
  parameters.addValue(kSensorId);
  parameters.addValue(4);
  misdirected.setDataProvider(&host.provider());
  misdirected.initializeRuntime(parameters, "");
  try {
    misdirected.update(ports);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Data interface "
                 "'sensor:scannersensor.sensorBase.uniqueID=5/scannersensor/defaultBeamInfo' of "
                 "'ovix/lidarmodel' gave bytes that do not parse as pb.ScannerSensorResult");
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(isZero(i));
  EXPECT_TRUE(isStale(4));
  EXPECT_EQ(misdirected.getResult().beamresult_size(), 0);

  // A key that selects nothing fails the step the same way.
  step(test_support::makeResult(kSensorId, {2}));
  // The good step before this left two filled records, so the zeros checked below come from the
  // failing update.
  auto& model = dynamic_cast<pb::ScannerSensorResultModel&>(
      host.provider().mutableDataObject("ovix/lidarresultmodel"));
  // Index 1 is the entry with id 5. Renaming it to 55 leaves no entry that the registered key can
  // select.
  model.mutable_sensorresult(1)->set_uniqueid(55);
  EXPECT_THROW(io.update(ports), std::runtime_error);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(isZero(i));
}

// Units step in turn on one thread; each keeps the result of its own last step, whatever the
// data object holds by the time it is asked.
TEST_F(ScannerSensorIOTest, EachIOKeepsTheResultOfItsLastStep) {
  start(4);
  TestScannerIO other("other");
  ovixio::OvixIOParameters parameters;
  parameters.addValue(9);
  parameters.addValue(4);
  other.setDataProvider(&host.provider());
  other.initializeRuntime(parameters, "");
  // Holds exactly as many records as the limit, so this port has no spare record for a stale
  // check.
  std::vector<Record> otherPort(4);
  const std::vector<void*> otherPorts{otherPort.data()};

  const pb::ScannerSensorResult mine = test_support::makeResult(kSensorId, {2});
  // Objects {1, 2} give the targets 0, 1000 and 1001, which is why record 2 of the other port must
  // hold 1001.
  const pb::ScannerSensorResult theirs = test_support::makeResult(9, {1, 2}, 7.5);
  host.publish(kSensorId, mine);
  host.publish(9, theirs);
  io.update(ports);
  other.update(otherPorts);
  EXPECT_EQ(record(1).TargetID, 1u);
  EXPECT_TRUE(isZero(2));
  EXPECT_EQ(otherPort[2].TargetID, 1001u);
  EXPECT_EQ(otherPort[2].Timestamp, 7.5);

  // Both entries are replaced without an update, so a result that only referred to the data object
  // would change here.
  const pb::ScannerSensorResult next = test_support::makeResult(kSensorId, {3});
  host.publish(kSensorId, next);
  host.publish(9, next);
  test_support::expectEqualMessages(io.getResult(), mine);
  test_support::expectEqualMessages(other.getResult(), theirs);
  // Only the first IO steps, so the second must still hold the result it read before.
  io.update(ports);
  test_support::expectEqualMessages(io.getResult(), next);
  test_support::expectEqualMessages(other.getResult(), theirs);
}

// With a limit of 0 even the first record belongs to someone else, although the result has three
// objects to offer.
TEST_F(ScannerSensorIOTest, ZeroRecordsTouchNothing) {
  start(0);
  step(test_support::makeResult(kSensorId, {3}));
  EXPECT_TRUE(isStale(0));
}

// Before initializeRuntime the record limit is 0 and the interface index is -1, which stands for
// nothing registered yet.
TEST(ScannerSensorIO, PriorityAndDecoratedObject) {
  TestScannerIO io("scanner");
  EXPECT_EQ(io.getPriority(), 30);
  EXPECT_EQ(&io.getDecoratedObject(), &io);
  EXPECT_EQ(io.getMaxRecords(), 0);
  EXPECT_EQ(io.getDataInterfaceIndex(), -1);
}

}  // namespace
