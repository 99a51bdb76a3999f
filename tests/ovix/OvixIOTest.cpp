/*
 * Tests the base class of the IOs through a small subclass: naming, registration of data
 * interfaces, and reading and writing messages through them. An interface is a model name plus a
 * key that picks a part of that model, and registration hands back an index for later reads and
 * writes. The tests vary when the data provider is set, because that decides whether a bad name or
 * key fails at registration or at first use. The provider holds the models, and the IO moves
 * serialized messages in and out of it.
 */
#include "ovix/OvixIO.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ovix/DataProvider.h"
#include "scannersensor.pb.h"

namespace probes {

// The smallest IO: registers the interfaces it is told to and exposes the message helpers.
class ProbeIO : public ovixio::OvixIO {
 public:
  using OvixIO::OvixIO;
  using OvixIO::readMessage;
  using OvixIO::requireDataProvider;
  using OvixIO::writeMessage;

  // This override and the next three return a constant or do nothing, so what the tests observe
  // comes from the base class.
  Priority getPriority() const override { return 5; }
  void update(const std::vector<void*>& /*ports*/) override {}
  void finalize() override {}
  void serialize(std::string& /*state*/) override {}
  // Builds the key from the first parameter: a value of 8 gives "sensorResult:uniqueID=8". The
  // tests therefore add a value before they initialise.
  void registerDataInterfaces(const ovixio::OvixIOParameters& parameters) override {
    registeredWith = parameters.getSize();
    registerDataInterface(
        "ovix/lidarresultmodel",
        replaceValueInString("sensorResult:uniqueID=%d", static_cast<int>(parameters.getValue(0))),
        true, true, &index);
  }

  std::size_t registeredWith = 0;
  // Filled in by registerDataInterface; -1 means that nothing has been registered yet.
  int index = -1;
};

}  // namespace probes

namespace {

using probes::ProbeIO;

class OvixIOTest : public ::testing::Test {
 protected:
  // Two results with different ids, so a key has to select by id: uniqueID=8 is the second entry.
  // The IO is not given the provider here; tests do that when they need it.
  void SetUp() override {
    auto model = std::make_unique<pb::ScannerSensorResultModel>();
    model->add_sensorresult()->set_uniqueid(3);
    model->add_sensorresult()->set_uniqueid(8);
    provider.addDataObject("ovix/lidarresultmodel", std::move(model));
  }

  // Declared before io and so destroyed after it, which keeps the address passed to
  // setDataProvider valid for the whole life of the IO.
  ovixio::DataProvider provider;
  ProbeIO io{"Lidar_3"};
};

TEST(OvixIOReplaceValueInString, PutsTheDecimalNumberForEveryPlaceholder) {
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  // A format without a placeholder comes back unchanged.
  const struct {
    const char* format;
    int value;
    const char* expected;
  } rows[] = {
      {"sensorResult:uniqueID=%d", 7, "sensorResult:uniqueID=7"},
      {"sensorResult:uniqueID=%d", -2147483647 - 1, "sensorResult:uniqueID=-2147483648"},
      {"a%db/%d", 12, "a12b/12"},
      {"no placeholder", 5, "no placeholder"},
      {"%d", 0, "0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(ovixio::OvixIO::replaceValueInString(row.format, row.value), row.expected);
  }
}

TEST_F(OvixIOTest, InitializeRuntimeTakesTheGroupAndRegisters) {
  ovixio::OvixIOParameters parameters;
  parameters.addValue(8);
  io.setDataProviderGroupName("federate-1");
  // An empty group name keeps the group set before, while a non-empty one replaces it, as the
  // second call shows.
  io.initializeRuntime(parameters, "");
  EXPECT_EQ(io.getDataProviderGroupName(), "federate-1");
  io.initializeRuntime(parameters, "federate-2");
  EXPECT_EQ(io.getDataProviderGroupName(), "federate-2");
  EXPECT_EQ(io.registeredWith, 1u);
  EXPECT_EQ(io.getDataInterfaceCount(), 1u) << "the second initialisation replaces the first's";
  EXPECT_EQ(io.index, 0);  // numbered per IO from 0
}

TEST_F(OvixIOTest, NamesAndItself) {
  EXPECT_EQ(io.getName(), "Lidar_3");
  EXPECT_EQ(io.getUniqueName(), "Lidar_3");
  // The class name comes without its namespace, probes.
  EXPECT_EQ(io.getClassName(), "ProbeIO");
  EXPECT_EQ(&io.getDecoratedObject(), &io);
  io.setSampleTime(0.05);
  EXPECT_EQ(io.getSampleTime(), 0.05);
}

TEST_F(OvixIOTest, ChecksInterfacesAtOnceWithAProviderAndAtFirstUseWithout) {
  int index = -1;
  io.setDataProvider(&provider);
  // With a provider set, an unknown model and an unknown key both fail at registration; neither
  // leaves an entry behind nor changes index.
  EXPECT_THROW(
      io.registerDataInterface("ovix/nosuchmodel", "sensorResult:uniqueID=3", true, false, &index),
      std::runtime_error);
  EXPECT_THROW(
      io.registerDataInterface("ovix/lidarresultmodel", "nosuch:uniqueID=3", true, false, &index),
      std::runtime_error);
  EXPECT_EQ(io.getDataInterfaceCount(), 0u);
  EXPECT_EQ(index, -1);
  EXPECT_THROW(io.registerDataInterface("ovix/lidarresultmodel", "sensorResult:uniqueID=3", true,
                                        false, nullptr),
               std::invalid_argument);

  // Without a provider the same bad key is accepted and gets index 0. The error comes at the first
  // read, once a provider is there to check against.
  io.setDataProvider(nullptr);
  io.registerDataInterface("ovix/lidarresultmodel", "nosuch:uniqueID=3", true, false, &index);
  EXPECT_EQ(index, 0);
  EXPECT_THROW(io.readFromDataInterface(0), std::runtime_error);  // no provider
  io.setDataProvider(&provider);
  EXPECT_THROW(io.readFromDataInterface(0), std::runtime_error);  // bad key, now checked
  EXPECT_THROW(io.readFromDataInterface(1), std::out_of_range);
  EXPECT_THROW(io.readFromDataInterface(-1), std::out_of_range);
}

TEST_F(OvixIOTest, MovesMessagesThroughItsInterfaces) {
  ovixio::OvixIOParameters parameters;
  parameters.addValue(8);
  io.initializeRuntime(parameters, "");
  EXPECT_THROW(
      {
        try {
          pb::ScannerSensorResult result;
          // Throws because the interface was registered but no provider is set. The inner catch
          // checks the text and throws again, so that EXPECT_THROW can check the type as well.
          io.readMessage(io.index, result);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "Data-provider not set");
          throw;
        }
      },
      std::runtime_error);

  // The interface registered before the provider was set works from here on, without a new
  // registration.
  io.setDataProvider(&provider);
  pb::ScannerSensorResult written;
  written.set_uniqueid(8);
  written.set_name("eight");
  io.writeMessage(io.index, written);
  pb::ScannerSensorResult read;
  io.readMessage(io.index, read);
  EXPECT_EQ(read.name(), "eight");
  EXPECT_EQ(io.readFromDataInterface(io.index), written.SerializeAsString());
}

TEST_F(OvixIOTest, BytesThatDoNotParseLeaveTheMessageClearedAndNameTheInterface) {
  // A beam description (field 3, bytes) holding a broken varint: read as a scanner result, field
  // 3 is a beam result that does not parse.
  auto wrapper = std::make_unique<pb::ScannerSensor>();
  // Each byte has its continuation bit set, so the varint has no end. The length is passed so that
  // exactly these three bytes are stored.
  wrapper->mutable_defaultbeaminfo()->set_description(std::string("\xff\xff\xff", 3));
  provider.addDataObject("ovix/wrapper", std::move(wrapper));

  int index = -1;
  io.setDataProvider(&provider);
  io.registerDataInterface("ovix/wrapper", "defaultBeamInfo", true, false, &index);
  pb::ScannerSensorResult result;
  // The old name must be gone after the failure: a size of 0 proves that neither stale fields nor
  // partly parsed ones remain.
  result.set_name("stale");
  try {
    io.readMessage(index, result);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Data interface 'defaultBeamInfo' of 'ovix/wrapper' gave bytes that do not parse "
                 "as pb.ScannerSensorResult");
  }
  EXPECT_EQ(result.ByteSizeLong(), 0u);
}

}  // namespace
