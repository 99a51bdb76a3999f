/*
 * Checks how DataProvider reads and replaces parts of protobuf messages that are addressed by text
 * keys. A key such as "sensorResult:uniqueID=7" is checked when openInterface() is called, but the
 * element is looked up at each access, so an interface follows later changes of the list. Bytes
 * from writes, publishes and shared reads may be kept and served again, and many tests therefore
 * change a message, or one around or inside it, and read once more. The closing randomized test
 * compares every selection with a plain walk over a shadow copy of the model.
 */
#include "ovix/DataProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "lidar.pb.h"
#include "scannersensor.pb.h"
#include "support/MessageEquality.h"
#include "support/ScannerResults.h"

namespace {

using ovixio::DataInterface;
using ovixio::DataProvider;

const std::string kResults = "ovix/lidarresultmodel";
const std::string kLidars = "ovix/lidarmodel";

// The part before "/" picks an element of the repeated field by a nested value, and the part after
// it steps into that element. sensorKey(22) therefore addresses the pb::ScannerSensor inside the
// lidar, not the pb::LidarSensor around it.
std::string sensorKey(int id) {
  return "sensor:scannersensor.sensorBase.uniqueID=" + std::to_string(id) + "/scannersensor";
}

// Results of sensors 4, 7 and 9 named "a", "b", "c"; lidars 21, 22, 23 named "L21" ...
class DataProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto results = std::make_unique<pb::ScannerSensorResultModel>();
    const std::pair<int, const char*> entries[] = {{4, "a"}, {7, "b"}, {9, "c"}};
    for (const auto& [id, name] : entries) {
      pb::ScannerSensorResult* entry = results->add_sensorresult();
      entry->set_uniqueid(id);
      entry->set_name(name);
    }
    // Ownership moves to the provider, so from here on tests reach the model through
    // getDataObject() or an interface.
    provider.addDataObject(kResults, std::move(results));

    auto lidars = std::make_unique<pb::LidarModel>();
    for (int id : {21, 22, 23}) {
      pb::ScannerSensor* sensor = lidars->add_sensor()->mutable_scannersensor();
      sensor->mutable_sensorbase()->set_uniqueid(id);
      sensor->mutable_sensorbase()->set_name("L" + std::to_string(id));
      // Equal to the id, so a test can tell from this number whether a neighbour of the written
      // sensor was touched.
      sensor->set_beamcounthorizontal(id);
    }
    // Just the sensor with id 22 gets a scan pattern and just the one with id 23 the override
    // flag, so a condition on either field has a single match.
    lidars->mutable_sensor(1)->mutable_scannersensor()->set_scanpattern(
        pb::ScannerSensor::scanPatternLine);
    lidars->mutable_sensor(2)->mutable_scannersensor()->set_overridebeams(true);
    provider.addDataObject(kLidars, std::move(lidars));
  }

  // Fetches the object anew on each call. The cast to a reference throws std::bad_cast if the
  // object has another type, so a mix-up cannot go unnoticed.
  const pb::ScannerSensorResultModel& results() const {
    return dynamic_cast<const pb::ScannerSensorResultModel&>(provider.getDataObject(kResults));
  }
  const pb::LidarModel& lidars() const {
    return dynamic_cast<const pb::LidarModel&>(provider.getDataObject(kLidars));
  }
  // Returns a value, which rules out the fatal ASSERT macros: they leave the function with a plain
  // return. After a failed parse the test goes on with whatever was read.
  template <class Message>
  Message readAs(const DataInterface& interface) {
    Message message;
    EXPECT_TRUE(message.ParseFromString(provider.read(interface)));
    return message;
  }

  // GoogleTest builds a new fixture for each test, so changes made in one test do not reach the
  // next.
  DataProvider provider;
};

TEST_F(DataProviderTest, SelectsTheRepeatedElementWhoseFieldHasTheNumber) {
  const DataInterface reader =
      provider.openInterface(kResults, "sensorResult:uniqueID=7", true, false);
  const auto result = readAs<pb::ScannerSensorResult>(reader);
  EXPECT_EQ(result.uniqueid(), 7);
  EXPECT_EQ(result.name(), "b");
}

TEST_F(DataProviderTest, FollowsANestedConditionThenEntersTheSubMessage) {
  // The two flags allow reading and writing, in that order.
  const DataInterface sensor = provider.openInterface(kLidars, sensorKey(22), true, true);
  EXPECT_EQ(readAs<pb::ScannerSensor>(sensor).sensorbase().name(), "L22");

  // A write replaces the whole selected message, so the test starts from the current content and
  // changes one field. Writing just the beam count would also remove the id by which the key finds
  // the sensor.
  pb::ScannerSensor changed = readAs<pb::ScannerSensor>(sensor);
  changed.set_beamcounthorizontal(500);
  provider.write(sensor, changed.SerializeAsString());

  EXPECT_EQ(lidars().sensor(0).scannersensor().beamcounthorizontal(), 21);
  EXPECT_EQ(lidars().sensor(1).scannersensor().beamcounthorizontal(), 500);
  EXPECT_EQ(lidars().sensor(2).scannersensor().beamcounthorizontal(), 23);
}

TEST_F(DataProviderTest, MatchesStringBoolAndEnumerationFields) {
  // An enumeration can be given by name or by number, so scanPatternLine and 2 find the same
  // sensor. The last row puts a condition on a singular sub-message as well: the step into
  // scannersensor must then also satisfy it.
  const struct {
    const char* key;
    const char* expectedName;
  } rows[] = {
      {"sensor:scannersensor.sensorBase.name=L23/scannersensor", "L23"},
      {"sensor:scannersensor.scanPattern=scanPatternLine/scannersensor", "L22"},
      {"sensor:scannersensor.scanPattern=2/scannersensor", "L22"},
      {"sensor:scannersensor.overrideBeams=true/scannersensor", "L23"},
      {"sensor:scannersensor.sensorBase.uniqueID=21/scannersensor:sensorBase.name=L21", "L21"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const DataInterface reader = provider.openInterface(kLidars, row.key, true, false);
    EXPECT_EQ(readAs<pb::ScannerSensor>(reader).sensorbase().name(), row.expectedName);
  }
}

TEST_F(DataProviderTest, RefusesKeysThatDoNotFitTheDataObject) {
  // Number conditions must be checked against the range of the field before they are narrowed.
  // 2147483648 is one more than the largest int32, and 4294967300 - 2^32 = 4 as well as
  // -4294967292 + 2^32 = 4, so a truncating conversion would turn both of the latter into a valid
  // 4.
  const struct {
    const std::string& group;
    const char* key;
  } rows[] = {
      {kResults, ""},
      {kResults, "sensorResult"},                             // repeated field without a condition
      {kResults, "noSuchField:uniqueID=1"},                   // unknown field
      {kResults, "sensorResult:uniqueID"},                    // condition without "="
      {kResults, "sensorResult:uniqueID=seven"},              // not a number
      {kResults, "sensorResult:uniqueID=2147483648"},         // outside int32
      {kResults, "sensorResult:uniqueID=4294967300"},         // outside int32, 4 modulo 2^32
      {kResults, "sensorResult:noSuchField=1"},               // unknown condition field
      {kResults, "sensorResult:simulationTime=1"},            // condition ends on a message
      {kResults, "sensorResult:simulationTime.timestamp=1"},  // floating-point condition
      {kResults, "sensorResult:name.length=1"},               // path goes past a scalar
      {kResults, "sensorResult:beamResult.beamID=1"},         // repeated field in a condition
      {kResults, "sensorResult:uniqueID=7/name"},             // step into a scalar field
      // An enumeration number outside int32 whose low 32 bits name a value (4: matrix).
      {kLidars, "sensor:scannersensor.scanPattern=4294967300/scannersensor"},
      {kLidars, "sensor:scannersensor.scanPattern=-4294967292/scannersensor"},
      {kLidars, "sensor:scannersensor.scanPattern=9/scannersensor"},  // no such value
      {kLidars, "sensor:scannersensor.overrideBeams=1/scannersensor"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const std::string type =
        row.group == kResults ? "pb.ScannerSensorResultModel" : "pb.LidarModel";
    try {
      // Opening alone has to fail; no read is needed to bring the error out.
      provider.openInterface(row.group, row.key, true, false);
      ADD_FAILURE() << "key accepted";
    } catch (const std::runtime_error& error) {
      // rfind() with position 0 tests for a prefix: the key and the message type are fixed, while
      // the reason after the colon may vary.
      EXPECT_EQ(std::string(error.what())
                    .rfind("Invalid data-interface key '" + std::string(row.key) + "' for '" +
                               type + "': ",
                           0),
                0u)
          << error.what();
    }
  }
}

TEST_F(DataProviderTest, FailuresChangeNothing) {
  const std::string before = provider.getDataObject(kResults).SerializeAsString();
  // No entry has id 5, yet opening succeeds, because the key fits the message type. The lack of a
  // match shows up only when the interface is used.
  const DataInterface absent =
      provider.openInterface(kResults, "sensorResult:uniqueID=5", true, true);
  const DataInterface readOnly =
      provider.openInterface(kResults, "sensorResult:uniqueID=4", true, false);
  const DataInterface writeOnly =
      provider.openInterface(kResults, "sensorResult:uniqueID=4", false, true);
  pb::ScannerSensorResult replacement;
  replacement.set_name("new");
  const std::string bytes = replacement.SerializeAsString();
  const auto encoding = std::make_shared<const std::string>(bytes);
  // A different message type that also has a name field. Its type alone must get it refused.
  pb::SensorBase otherType;
  otherType.set_name("new");
  const auto otherEncoding = std::make_shared<const std::string>(otherType.SerializeAsString());

  // An unknown data object, unlike an absent element, is already refused on opening.
  EXPECT_THROW(provider.openInterface("ovix/nosuchmodel", "sensorResult:uniqueID=4", true, true),
               std::runtime_error);
  // The actions capture the local variables by reference and run in the loop below, one after
  // another on the same provider. Each must leave everything as it was for the next.
  const struct {
    const char* what;
    std::function<void()> action;
    const char* message;
  } rows[] = {
      {"read of nothing", [&] { provider.read(absent); },
       "The data interface 'sensorResult:uniqueID=5' of 'ovix/lidarresultmodel' selects nothing"},
      {"write of nothing", [&] { provider.write(absent, bytes); },
       "The data interface 'sensorResult:uniqueID=5' of 'ovix/lidarresultmodel' selects nothing"},
      {"write on read-only", [&] { provider.write(readOnly, bytes); },
       "The data interface 'sensorResult:uniqueID=4' of 'ovix/lidarresultmodel' does not allow "
       "writing"},
      {"read on write-only", [&] { provider.read(writeOnly); },
       "The data interface 'sensorResult:uniqueID=4' of 'ovix/lidarresultmodel' does not allow "
       "reading"},
      {"unparsable write", [&] { provider.write(writeOnly, std::string("\x1a\x05\xff", 3)); },
       "Bytes written through the data interface 'sensorResult:uniqueID=4' of "
       "'ovix/lidarresultmodel' do not parse as pb.ScannerSensorResult"},
      {"publish of nothing", [&] { provider.publish(absent, replacement, encoding); },
       "The data interface 'sensorResult:uniqueID=5' of 'ovix/lidarresultmodel' selects nothing"},
      {"publish on read-only", [&] { provider.publish(readOnly, replacement, encoding); },
       "The data interface 'sensorResult:uniqueID=4' of 'ovix/lidarresultmodel' does not allow "
       "writing"},
      {"publish of another type", [&] { provider.publish(writeOnly, otherType, otherEncoding); },
       "A pb.SensorBase published through the data interface 'sensorResult:uniqueID=4' of "
       "'ovix/lidarresultmodel' is not a pb.ScannerSensorResult"},
      {"publish without encoding", [&] { provider.publish(writeOnly, replacement, nullptr); },
       "A message published through the data interface 'sensorResult:uniqueID=4' of "
       "'ovix/lidarresultmodel' has no encoding"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      row.action();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
    // Checked after each row, so a partial change is blamed on the action that made it.
    EXPECT_EQ(provider.getDataObject(kResults).SerializeAsString(), before);
    // A successful publish swaps contents with the caller's message. Unchanged bytes here prove
    // that a refused one did not get as far as the swap.
    EXPECT_EQ(replacement.SerializeAsString(), bytes);
    EXPECT_EQ(otherType.name(), "new");
  }
}

TEST_F(DataProviderTest, APublishSwapsTheMessageInAndServesTheCallersBytes) {
  const DataInterface seven =
      provider.openInterface(kResults, "sensorResult:uniqueID=7", true, true);
  pb::ScannerSensorResult published = test_support::makeResult(7, {2, 1});
  // Copied beforehand, since publish() takes the new content out of the caller's message.
  const pb::ScannerSensorResult expected = published;
  const auto encoding = std::make_shared<const std::string>(published.SerializeAsString());

  provider.publish(seven, published, encoding);
  // The caller's message now holds what was replaced.
  EXPECT_EQ(published.uniqueid(), 7);
  // The id is 7 before and after, so it cannot show the swap. The old name and the absence of beam
  // results can.
  EXPECT_EQ(published.name(), "b");
  EXPECT_EQ(published.beamresult_size(), 0);
  EXPECT_EQ(results().sensorresult(1).SerializeAsString(), *encoding);
  EXPECT_EQ(results().sensorresult(0).name(), "a");
  EXPECT_EQ(results().sensorresult(2).name(), "c");

  // Reads get the published bytes themselves.
  std::string scratch;
  // Compares addresses, not text: the view must point into the caller's string, without a copy or
  // a new serialization.
  EXPECT_EQ(provider.view(seven, scratch).data(), encoding->data());
  test_support::expectEqualMessages(readAs<pb::ScannerSensorResult>(seven), expected);

  // A write then keeps its own bytes in their place.
  pb::ScannerSensorResult written;
  written.set_uniqueid(7);
  provider.write(seven, written.SerializeAsString());
  // The local shared pointer still holds the published string, so its address cannot have been
  // reused and a different address really means different storage.
  EXPECT_NE(provider.view(seven, scratch).data(), encoding->data());
  EXPECT_EQ(provider.read(seven), written.SerializeAsString());
}

TEST_F(DataProviderTest, APublishOfBytesThatAreNotTheMessagesIsCaughtInDebugBuilds) {
  const DataInterface seven =
      provider.openInterface(kResults, "sensorResult:uniqueID=7", true, true);
  pb::ScannerSensorResult published = test_support::makeResult(7, {1});
  // Same id but other beams, so the key still fits while the bytes do not describe the published
  // message.
  auto other = test_support::makeResult(7, {2});
  // In a debug build the statement runs in a child process that must die with this text in its
  // error output. With NDEBUG defined the statement is simply executed and no death is expected.
  EXPECT_DEBUG_DEATH(
      provider.publish(seven, published,
                       std::make_shared<const std::string>(other.SerializeAsString())),
      "isEncodingOf");
}

TEST_F(DataProviderTest, EachWriteReplacesTheWholeElementWhateverCameBefore) {
  const DataInterface four =
      provider.openInterface(kResults, "sensorResult:uniqueID=4", true, true);
  const DataInterface nine =
      provider.openInterface(kResults, "sensorResult:uniqueID=9", true, true);
  // Has a name and two beams, whereas the next message for this sensor has no name and one beam. A
  // write that merged instead of replacing would leave the name or a beam behind.
  pb::ScannerSensorResult large;
  large.set_uniqueid(4);
  large.set_name("large");
  large.add_beamresult()->add_objectresult()->set_range(5);
  large.add_beamresult()->set_beamid(2);
  pb::ScannerSensorResult small;
  small.set_uniqueid(4);
  small.add_beamresult()->set_beamid(8);
  pb::ScannerSensorResult ninth;
  ninth.set_uniqueid(9);

  provider.write(four, large.SerializeAsString());
  provider.write(nine, ninth.SerializeAsString());
  // A write that fails to parse comes between two good ones. Neither the stored message nor the
  // write after it may show a trace of it.
  EXPECT_THROW(provider.write(four, std::string("\x1a\x05\xff", 3)), std::runtime_error);
  provider.write(four, small.SerializeAsString());

  // The expected list is built by hand: new contents for ids 4 and 9, and the untouched entry from
  // SetUp() for 7 between them.
  pb::ScannerSensorResultModel expected;
  *expected.add_sensorresult() = small;
  pb::ScannerSensorResult* seven = expected.add_sensorresult();
  seven->set_uniqueid(7);
  seven->set_name("b");
  *expected.add_sensorresult() = ninth;
  EXPECT_EQ(results().SerializeAsString(), expected.SerializeAsString());
  // Growing again after the small message must work as well as shrinking did.
  provider.write(four, large.SerializeAsString());
  EXPECT_EQ(results().sensorresult(0).SerializeAsString(), large.SerializeAsString());
}

TEST_F(DataProviderTest, ConditionsNeedTheFieldToBeSet) {
  provider.mutableDataObject(kResults);
  auto& model = dynamic_cast<pb::ScannerSensorResultModel&>(provider.mutableDataObject(kResults));
  // The getter of an unset number returns 0, so without a presence check the key "uniqueID=0"
  // would select this entry.
  model.add_sensorresult()->set_name("no id");
  const DataInterface zero =
      provider.openInterface(kResults, "sensorResult:uniqueID=0", true, false);
  // The open succeeded, since the key is well formed; the read finds no entry whose id is set to
  // 0.
  EXPECT_THROW(provider.read(zero), std::runtime_error);
}

TEST_F(DataProviderTest, ReadsFollowEveryKindOfChange) {
  // Both keys select the entry at index 1, one by its id and the other by its name. Every message
  // written below must keep both values, or one of the keys would lose its element.
  const DataInterface byId =
      provider.openInterface(kResults, "sensorResult:uniqueID=7", true, true);
  const DataInterface byName = provider.openInterface(kResults, "sensorResult:name=b", true, true);
  pb::ScannerSensorResult result;
  result.set_uniqueid(7);
  result.set_name("b");
  result.add_beamresult()->set_beamid(1);
  provider.write(byId, result.SerializeAsString());
  EXPECT_EQ(readAs<pb::ScannerSensorResult>(byId).beamresult(0).beamid(), 1);

  // Written through another key that selects the same element.
  result.mutable_beamresult(0)->set_beamid(2);
  // The first write may have left bytes for this element behind. The read through the id must give
  // beam 2, not the earlier 1.
  provider.write(byName, result.SerializeAsString());
  EXPECT_EQ(readAs<pb::ScannerSensorResult>(byId).beamresult(0).beamid(), 2);

  // Changed directly on the data object.
  auto& model = dynamic_cast<pb::ScannerSensorResultModel&>(provider.mutableDataObject(kResults));
  model.mutable_sensorresult(1)->mutable_beamresult(0)->set_beamid(3);
  EXPECT_EQ(readAs<pb::ScannerSensorResult>(byId).beamresult(0).beamid(), 3);

  // Writing another element leaves this one alone.
  const DataInterface other =
      provider.openInterface(kResults, "sensorResult:uniqueID=9", false, true);
  pb::ScannerSensorResult otherResult;
  otherResult.set_uniqueid(9);
  provider.write(other, otherResult.SerializeAsString());
  EXPECT_EQ(readAs<pb::ScannerSensorResult>(byId).beamresult(0).beamid(), 3);
  // The written message has no name, so the old "c" must be gone too.
  EXPECT_EQ(results().sensorresult(2).name(), "");
}

// Replaces the selected message by a write of its bytes or by a publish.
using Replace =
    std::function<void(DataProvider&, const DataInterface&, const google::protobuf::Message&)>;
// The order matters: other tests pick the publish by its index, kReplaceWays[1].
const struct {
  const char* name;
  Replace replace;
} kReplaceWays[] = {
    {"write",
     [](DataProvider& provider, const DataInterface& interface,
        const google::protobuf::Message& message) {
       provider.write(interface, message.SerializeAsString());
     }},
    {"publish",
     [](DataProvider& provider, const DataInterface& interface,
        const google::protobuf::Message& message) {
       // publish() swaps contents with the message it gets, so it is handed a copy and the
       // caller's const message stays intact. New() creates an object of the same concrete type,
       // whatever that is.
       std::unique_ptr<google::protobuf::Message> copy(message.New());
       copy->CopyFrom(message);
       // Arguments are evaluated before the call, so these bytes describe the copy as it is before
       // the swap.
       provider.publish(interface, *copy,
                        std::make_shared<const std::string>(copy->SerializeAsString()));
     }},
};

TEST_F(DataProviderTest, AReplacementInsideOrAroundKeptBytesIsSeenByTheOtherKey) {
  // Both ways run on the same provider, so the second starts from the beam count of 7 that the
  // first one left.
  for (const auto& way : kReplaceWays) {
    SCOPED_TRACE(way.name);
    const DataInterface lidar =
        provider.openInterface(kLidars, "sensor:scannersensor.sensorBase.uniqueID=21", true, true);
    const DataInterface settings = provider.openInterface(kLidars, sensorKey(21), true, true);
    // Copied from the model, so the id 21 stays in every replacement and both keys keep selecting
    // this lidar.
    pb::LidarSensor written = lidars().sensor(0);
    written.mutable_scannersensor()->set_beamcountvertical(5);
    way.replace(provider, lidar, written);  // keeps the bytes of the whole lidar

    // Nested replacement, then a read of the enclosing message.
    pb::ScannerSensor nested = written.scannersensor();
    nested.set_beamcountvertical(6);
    way.replace(provider, settings, nested);  // keeps the bytes of its settings
    // A read served from the bytes kept for the whole lidar would still give 5.
    EXPECT_EQ(readAs<pb::LidarSensor>(lidar).scannersensor().beamcountvertical(), 6);

    // Enclosing replacement, then a read of the nested message.
    written.mutable_scannersensor()->set_beamcountvertical(7);
    way.replace(provider, lidar, written);
    // The opposite direction: bytes kept for the settings would still give 6.
    EXPECT_EQ(readAs<pb::ScannerSensor>(settings).beamcountvertical(), 7);
    EXPECT_EQ(lidars().sensor(0).scannersensor().beamcountvertical(), 7);
  }
}

// A shared read keeps the bytes it had to serialize; they must go as soon as the message, one
// around it or one inside it changes, while the bytes handed out stay as they were.
TEST_F(DataProviderTest, ASharedReadOutlivesChangesAndIsNotServedOnceStale) {
  const struct {
    const char* name;
    bool nestedShared;  // the settings' bytes shared, else the whole lidar's
    bool nestedWritten;
  } rows[] = {
      {"the lidar shared, the lidar written", false, false},
      {"the lidar shared, its settings written", false, true},
      {"the settings shared, the lidar written", true, false},
      {"the settings shared, the settings written", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own provider with a copy of the fixture's lidars, so neither kept bytes
    // nor changed counts carry over from the row before.
    DataProvider fresh;
    fresh.addDataObject(kLidars, std::make_unique<pb::LidarModel>(lidars()));
    const DataInterface lidar =
        fresh.openInterface(kLidars, "sensor:scannersensor.sensorBase.uniqueID=22", true, true);
    const DataInterface settings = fresh.openInterface(kLidars, sensorKey(22), true, true);
    const DataInterface& shared = row.nestedShared ? settings : lidar;
    // Refers to the object inside the provider, so current() always serializes the present state,
    // independently of any bytes the provider keeps.
    const auto& model = dynamic_cast<const pb::LidarModel&>(fresh.getDataObject(kLidars));
    const auto current = [&] {
      return row.nestedShared ? model.sensor(1).scannersensor().SerializeAsString()
                              : model.sensor(1).SerializeAsString();
    };

    const std::string before = current();
    // Held until the end of the row, through two changes, to show that the string handed out is
    // not rewritten in place.
    const std::shared_ptr<const std::string> first = fresh.share(shared);
    EXPECT_EQ(*first, before);
    EXPECT_EQ(*fresh.share(shared), before);
    // The other of the two overlapping messages is shared too, so bytes for both may be kept when
    // the change arrives.
    const DataInterface& around = row.nestedShared ? lidar : settings;
    EXPECT_EQ(*fresh.share(around), fresh.read(around));
    EXPECT_EQ(fresh.read(around), row.nestedShared
                                      ? model.sensor(1).SerializeAsString()
                                      : model.sensor(1).scannersensor().SerializeAsString());

    // A full copy with the id 22 still in it, so both keys go on selecting the sensor after the
    // write.
    pb::LidarSensor changed = model.sensor(1);
    changed.mutable_scannersensor()->set_beamcountvertical(9);
    if (row.nestedWritten) {
      fresh.write(settings, changed.scannersensor().SerializeAsString());
    } else {
      fresh.write(lidar, changed.SerializeAsString());
    }
    EXPECT_EQ(*fresh.share(shared), current());
    EXPECT_EQ(fresh.read(shared), current());
    // A holder of the earlier pointer keeps a consistent snapshot of the old state.
    EXPECT_EQ(*first, before);

    // Changed directly: the bytes kept by the last share go as well.
    fresh.share(shared);
    dynamic_cast<pb::LidarModel&>(fresh.mutableDataObject(kLidars))
        .mutable_sensor(1)
        ->mutable_scannersensor()
        ->set_beamcountvertical(10);
    EXPECT_EQ(*fresh.share(shared), current());
  }
  const DataInterface writeOnly =
      provider.openInterface(kResults, "sensorResult:uniqueID=7", false, true);
  // Sharing is a form of reading and needs the same permission.
  EXPECT_THROW(provider.share(writeOnly), std::runtime_error);
}

// Lidars with the given ids, named by their index: "s0", "s1", ...
std::unique_ptr<pb::LidarModel> lidarsWithIds(const std::vector<int>& ids) {
  auto lidars = std::make_unique<pb::LidarModel>();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    pb::SensorBase* base = lidars->add_sensor()->mutable_scannersensor()->mutable_sensorbase();
    base->set_uniqueid(ids[i]);
    base->set_name("s" + std::to_string(i));
  }
  return lidars;
}

// A sensor's entry is found again without a walk of the list; whatever changed before it since
// must still make the first matching entry in list order the one selected.
TEST(DataProviderSelection, FollowsEveryChangeBeforeTheLastSelectedElement) {
  // Written over the sensor with id 21, this makes the first element match the key for 23, ahead
  // of the one selected before.
  pb::ScannerSensor renamed;
  renamed.mutable_sensorbase()->set_uniqueid(23);
  renamed.mutable_sensorbase()->set_name("written");
  const struct {
    const char* name;
    std::vector<int> ids;
    std::function<void(DataProvider&, const DataInterface&)> change;
    const char* expectedName;  // null: the key selects nothing
  } rows[] = {
      {"nothing changed", {21, 22, 23}, [](DataProvider&, const DataInterface&) {}, "s2"},
      {"another interface writes an earlier element",
       {21, 22, 23},
       [&](DataProvider& provider, const DataInterface&) {
         // Opened and used once within the change. Afterwards nothing holds id 21 any more, so
         // this key would select nothing.
         provider.write(provider.openInterface(kLidars, sensorKey(21), false, true),
                        renamed.SerializeAsString());
       },
       "written"},
      {"another interface publishes an earlier element",
       {21, 22, 23},
       [&](DataProvider& provider, const DataInterface&) {
         kReplaceWays[1].replace(
             provider, provider.openInterface(kLidars, sensorKey(21), false, true), renamed);
       },
       "written"},
      {"an earlier element changed directly",
       {21, 22, 23},
       [](DataProvider& provider, const DataInterface&) {
         auto& model = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kLidars));
         // Index 1 held id 22. With 23 there, it comes before the old match at index 2.
         model.mutable_sensor(1)->mutable_scannersensor()->mutable_sensorbase()->set_uniqueid(23);
       },
       "s1"},
      {"an element inserted in front",
       {21, 22, 23},
       [](DataProvider& provider, const DataInterface&) {
         auto& model = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kLidars));
         model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_uniqueid(23);
         // The new element is appended and then swapped forward step by step. With four elements
         // the swaps are (3,2), (2,1) and (1,0), which puts it first and keeps the order of the
         // others. It has no name, hence the expected empty string.
         for (int i = model.sensor_size() - 1; i > 0; --i)
           model.mutable_sensor()->SwapElements(i, i - 1);
       },
       ""},
      {"the selected element removed",
       {21, 22, 23},
       [](DataProvider& provider, const DataInterface&) {
         auto& model = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kLidars));
         // Index 2 holds the only 23, so the key is left without a match.
         model.mutable_sensor()->DeleteSubrange(2, 1);
       },
       nullptr},
      {"its own write moves the id away",
       {21, 23, 22, 23},
       [](DataProvider& provider, const DataInterface& interface) {
         pb::ScannerSensor moved;
         // The write goes to index 1 of {21, 23, 22, 23} and takes away the id it was selected by.
         // The next read has to find the other 23, at index 3.
         moved.mutable_sensorbase()->set_uniqueid(99);
         provider.write(interface, moved.SerializeAsString());
       },
       "s3"},
      {"its own publish moves the id away",
       {21, 23, 22, 23},
       [](DataProvider& provider, const DataInterface& interface) {
         pb::ScannerSensor moved;
         moved.mutable_sensorbase()->set_uniqueid(99);
         kReplaceWays[1].replace(provider, interface, moved);
       },
       "s3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DataProvider provider;
    provider.addDataObject(kLidars, lidarsWithIds(row.ids));
    const DataInterface sensor = provider.openInterface(kLidars, sensorKey(23), true, true);
    pb::ScannerSensor read;
    // This first read gives the provider a selection to remember; without it the change would have
    // no earlier result to make stale.
    ASSERT_TRUE(read.ParseFromString(provider.read(sensor)));
    row.change(provider, sensor);
    if (row.expectedName == nullptr) {
      // The interface stays usable but has nothing to select, so the read throws instead of
      // returning the element last found.
      EXPECT_THROW(provider.read(sensor), std::runtime_error);
      continue;
    }
    ASSERT_TRUE(read.ParseFromString(provider.read(sensor)));
    EXPECT_EQ(read.sensorbase().name(), row.expectedName);
  }
}

TEST(DataProviderSelection, ASelectionInOneProviderSaysNothingAboutAnother) {
  DataProvider first;
  first.addDataObject(kLidars, lidarsWithIds({21, 22, 23}));
  DataProvider second;
  // Id 23 is at index 0 and also at index 2, the position found in the first provider. Reusing
  // that position would pass a check of the id and still return "s2" instead of the first match,
  // "s0".
  second.addDataObject(kLidars, lidarsWithIds({23, 22, 23}));
  const DataInterface sensor = first.openInterface(kLidars, sensorKey(23), true, false);
  pb::ScannerSensor read;
  ASSERT_TRUE(read.ParseFromString(first.read(sensor)));
  EXPECT_EQ(read.sensorbase().name(), "s2");
  // An interface is not bound to the provider that opened it; the same one is used on both.
  ASSERT_TRUE(read.ParseFromString(second.read(sensor)));
  EXPECT_EQ(read.sensorbase().name(), "s0");
  ASSERT_TRUE(read.ParseFromString(first.read(sensor)));
  EXPECT_EQ(read.sensorbase().name(), "s2");

  // Nor about a provider made where an earlier one was.
  std::optional<DataProvider> place;
  place.emplace().addDataObject(kLidars, lidarsWithIds({21, 22, 23}));
  const DataInterface early = place->openInterface(kLidars, sensorKey(23), true, false);
  ASSERT_TRUE(read.ParseFromString(place->read(early)));
  // The results are added first this time, so the lidars are no longer the first object that was
  // added either.
  place.emplace().addDataObject(kResults, std::make_unique<pb::ScannerSensorResultModel>());
  place->addDataObject(kLidars, lidarsWithIds({23}));
  // The new list has one entry. The index 2 found before would lie past its end.
  ASSERT_TRUE(read.ParseFromString(place->read(early)));
  EXPECT_EQ(read.sensorbase().name(), "s0");
}

TEST_F(DataProviderTest, RefusesADataObjectNameTwice) {
  EXPECT_THROW(provider.addDataObject(kResults, std::make_unique<pb::ScannerSensorResultModel>()),
               std::runtime_error);
  // A null object is refused as well, under a name that is still free.
  EXPECT_THROW(provider.addDataObject("ovix/empty", nullptr), std::runtime_error);
  // The rejected model was empty, so a count of three shows that the first one is still in place.
  EXPECT_EQ(results().sensorresult_size(), 3);
}

}  // namespace

// Sensors chosen by id or by name, each through its settings and through the whole lidar,
// after random writes, publishes, removals, insertions and renames: every read must give, and
// every write replace, the first sensor in list order that holds the condition, as a walk of
// the list finds it. Ids (negative ones and 0 among them) and names repeat, and some sensors
// have none.
class SelectionAgainstAWalk : public ::testing::Test {
 protected:
  struct Key {
    bool byName;
    int id;            // by id
    std::string name;  // by name
    bool whole;        // the pb::LidarSensor, else its pb::ScannerSensor
    // For id -1 and the settings this gives
    // "sensor:scannersensor.sensorBase.uniqueID=-1/scannersensor". Without the last step the key
    // selects the whole lidar.
    std::string text() const {
      const std::string condition = byName ? "name=" + name : "uniqueID=" + std::to_string(id);
      return "sensor:scannersensor.sensorBase." + condition + (whole ? "" : "/scannersensor");
    }
  };

  void SetUp() override {
    // The shadow is filled first and then copied, so both models start out identical. From then on
    // each change has to be made to both.
    for (int i = 0; i < 12; ++i) randomLidar(*shadow.add_sensor());
    provider.addDataObject(kLidars, std::make_unique<pb::LidarModel>(shadow));
    for (bool whole : {false, true}) {
      // The bound is inclusive, which gives the ids -2 to 3, while random ids end at 2. The key
      // for 3 therefore never has a match and keeps the error path in use. With three names, this
      // makes nine keys per pass and 18 in all.
      for (int id = kLowestId; id <= kLowestId + kIds; ++id) keys.push_back({false, id, "", whole});
      for (const char* name : kNames) keys.push_back({true, 0, name, whole});
    }
    // Kept parallel to the keys: interfaces[i] belongs to keys[i], and both vectors stay unchanged
    // after this.
    for (const Key& key : keys)
      interfaces.push_back(provider.openInterface(kLidars, key.text(), true, true));
  }

  // Gives a number from 0 to count - 1. The count must be positive, since 0 would mean a division
  // by zero; callers check for an empty list first or pass count + 1.
  int draw(int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); }

  // One of kIds ids from kLowestId and one of kNames, each left out now and then.
  void randomSensorBase(pb::ScannerSensor& sensor) {
    // Ids and names repeat often, so this number helps tell apart two sensors that satisfy the
    // same condition.
    sensor.set_beamcounthorizontal(draw(1000));
    pb::SensorBase* base = sensor.mutable_sensorbase();
    // Set in five of six cases. An unset id reads as 0, which is also a valid id here, so the
    // presence check is put to the test.
    if (draw(6) != 0) base->set_uniqueid(kLowestId + draw(kIds));
    if (draw(6) != 0) base->set_name(kNames[draw(std::size(kNames))]);
  }
  void randomLidar(pb::LidarSensor& lidar) {
    randomSensorBase(*lidar.mutable_scannersensor());
    // Lies outside the settings. It shows whether a replacement of the settings wrongly changed
    // the rest of the lidar.
    lidar.set_atmospherictransmittanceperc(draw(100));
  }

  // The walk: the first sensor in list order that holds the key's condition, or null.
  static google::protobuf::Message* walk(pb::LidarModel& model, const Key& key) {
    // Deliberately a plain search from the front with nothing remembered, so that it can serve as
    // the reference.
    for (pb::LidarSensor& lidar : *model.mutable_sensor()) {
      const pb::SensorBase& base = lidar.scannersensor().sensorbase();
      // Presence is tested along with the value, as the provider's conditions require.
      const bool holds = key.byName ? base.has_name() && base.name() == key.name
                                    : base.has_uniqueid() && base.uniqueid() == key.id;
      if (holds) {
        // The pointer leads into the given model and holds only until its list is changed.
        return key.whole ? static_cast<google::protobuf::Message*>(&lidar)
                         : lidar.mutable_scannersensor();
      }
    }
    return nullptr;
  }

  // Replaces what the key selects, by a write or a publish, in the provider and in the shadow.
  void replace(std::size_t which, bool publish) {
    const Key& key = keys[which];
    pb::LidarSensor lidar;
    randomLidar(lidar);
    // Refers into the local lidar, either to all of it or to its settings, so it has the type that
    // the key selects.
    const google::protobuf::Message& replacement =
        key.whole ? static_cast<const google::protobuf::Message&>(lidar) : lidar.scannersensor();
    // Looked up before anything is replaced, because the replacement may take away the id or name
    // by which the element was found.
    google::protobuf::Message* expected = walk(shadow, key);
    // publish() swaps the old content into this object. The replacement itself must stay as it is
    // for the shadow below.
    std::unique_ptr<google::protobuf::Message> published(replacement.New());
    published->CopyFrom(replacement);
    const auto bytes = std::make_shared<const std::string>(replacement.SerializeAsString());
    const auto act = [&] {
      publish ? provider.publish(interfaces[which], *published, bytes)
              : provider.write(interfaces[which], *bytes);
    };
    // Without a match both ways must throw, and the shadow stays unchanged. The comparison after
    // the step then shows whether the provider did the same.
    if (expected == nullptr) {
      EXPECT_THROW(act(), std::runtime_error);
      return;
    }
    act();
    // Copies from the replacement, not from the published object, which may hold the old content
    // by now.
    expected->CopyFrom(replacement);
  }

  // Changes the model directly, in the provider and in the shadow alike.
  void changeDirectly() {
    auto& model = dynamic_cast<pb::LidarModel&>(provider.mutableDataObject(kLidars));
    const int count = model.sensor_size();
    // 2 and 3 both lead to the default case, so about half of the direct changes are renames.
    switch (draw(4)) {
      case 0:  // remove one
        if (count > 0) {
          // Drawn once and used for both models, which must lose the same element.
          const int at = draw(count);
          model.mutable_sensor()->DeleteSubrange(at, 1);
          shadow.mutable_sensor()->DeleteSubrange(at, 1);
        }
        break;
      case 1: {  // insert one
        pb::LidarSensor lidar;
        randomLidar(lidar);
        // Runs from 0 to count, so the new lidar can also end up at the back.
        const int at = draw(count + 1);
        for (pb::LidarModel* target : {&model, &shadow}) {
          *target->add_sensor() = lidar;
          // Moves the appended element forward to its place. With three old elements and at = 1
          // the swaps are (3,2) and (2,1); the others keep their order.
          for (int i = count; i > at; --i) target->mutable_sensor()->SwapElements(i, i - 1);
        }
        break;
      }
      default:  // give one another id and name
        if (count > 0) {
          const int at = draw(count);
          pb::ScannerSensor settings;
          // Only the sensor base is copied below. It may come without an id or a name, so a rename
          // can also remove the field a key depends on.
          randomSensorBase(settings);
          *model.mutable_sensor(at)->mutable_scannersensor()->mutable_sensorbase() =
              settings.sensorbase();
          *shadow.mutable_sensor(at)->mutable_scannersensor()->mutable_sensorbase() =
              settings.sensorbase();
        }
        break;
    }
  }

  // Reads copied, or shared (which keeps bytes the provider serialized for them).
  void expectEveryReadAsTheWalk(bool shared) {
    // Compares the complete models first, so a change that hit the wrong element is seen even if
    // no key selects it.
    EXPECT_EQ(provider.getDataObject(kLidars).SerializeAsString(), shadow.SerializeAsString());
    const auto read = [&](const DataInterface& interface) {
      // Either way the result is a copy of the bytes, so the checks below are the same for both
      // kinds of read.
      return shared ? *provider.share(interface) : provider.read(interface);
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE(keys[i].text());
      const google::protobuf::Message* expected = walk(shadow, keys[i]);
      if (expected == nullptr) {
        EXPECT_THROW(read(interfaces[i]), std::runtime_error);
        continue;
      }
      // Created from the expected message, so it has the right type for both whole lidars and
      // settings.
      std::unique_ptr<google::protobuf::Message> parsed(expected->New());
      ASSERT_TRUE(parsed->ParseFromString(read(interfaces[i])));
      EXPECT_EQ(parsed->SerializeAsString(), expected->SerializeAsString());
    }
  }

  static constexpr int kLowestId = -2;
  static constexpr int kIds = 5;
  static constexpr const char* kNames[] = {"a", "b", "c"};
  // A fixed seed makes each run draw the same sequence, so a failing step can be reproduced.
  std::mt19937 random{17};
  pb::LidarModel shadow;
  DataProvider provider;
  std::vector<Key> keys;
  std::vector<DataInterface> interfaces;
};

TEST_F(SelectionAgainstAWalk, AfterWritesPublishesRemovalsAndRenames) {
  for (int step = 0; step < 400; ++step) {
    // 0 to 3 write, 4 to 7 publish, and 8 or 9 change the model directly, so roughly four in five
    // steps go through an interface.
    const int what = draw(10);
    SCOPED_TRACE("step " + std::to_string(step) + ", change " + std::to_string(what));
    if (what < 4) {
      replace(static_cast<std::size_t>(draw(static_cast<int>(keys.size()))), false);
    } else if (what < 8) {
      replace(static_cast<std::size_t>(draw(static_cast<int>(keys.size()))), true);
    } else {
      changeDirectly();
    }
    // Every third step reads by sharing, so bytes the provider had to serialize are around when
    // the next changes come. The other steps use plain reads.
    expectEveryReadAsTheWalk(step % 3 == 0);
    // Once the models differ, later steps would mostly repeat the same failure, so the test stops
    // at the first bad step.
    if (HasFailure()) return;
  }
}
