// A lidar unit and a test-automation unit for the same sensor in one run, as a host runs them:
// the plug-in through dlopen, the host runtime's callbacks, the sensor in "ovix/lidarmodel".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostSimulation.h"
#include "host/InstanceUnit.h"
#include "host/ObjectFunctions.h"
#include "host/RunContext.h"
#include "host/UnitCallbacks.h"
#include "interface/LidarOnCar.h"
#include "lidar.pb.h"
#include "ovix/ErrorCodes.h"
#include "ovix/OvixIO.h"
#include "support/MessageEquality.h"
#include "support/PluginLibrary.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"
#include "support/TestAutomationRecord.h"
#include "support/TestExperiment.h"
#include "velorin/LidarEditing.h"
#include "velorin/LidarUnits.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/ScannerSensorMessage.h"
#include "velorin/ScannerSensorTA.h"
#include "velorin/SimulationUnit.h"

namespace {

using Record = VELORIN_SCANNERSENSOR_TA;

// Drives the plug-in's test-automation unit the way a host does: create it for the lidar's id,
// start it, fill its record, step it, then read the sensor back from the run's data provider. The
// record is shared memory, since the tests write it directly and the unit reads it through its
// port. Where a lidar unit takes part, it joins the same run and steps after the automation unit,
// on a result published just before. The recording tests run the pair for three steps, to write
// test data files and then to compare with them or replay from them.
struct Plugin {
  VELORIN_PLUGIN_FUNCTION(velorin_lidar_ta_get_configuration)

  static const Plugin& get() {
    // Built on the first call and kept until the process ends, so the references that fixtures
    // hold to it stay valid.
    static const Plugin plugin;
    return plugin;
  }
};

// A test-automation unit as the host runs it itself, with the record in its only port.
struct TestAutomationUnit {
  // The port receives the address of the member record, so writing to that record between steps is
  // all a test does to pass input. The sensor id is the sole start parameter.
  TestAutomationUnit(const ModuleConfiguration& configuration, int id)
      : unit(configuration, "Lidar_1", parametersOf(id), {&record}) {}
  static ovixio::OvixIOParameters parametersOf(int id) {
    ovixio::OvixIOParameters parameters;
    parameters.addValue(id);
    return parameters;
  }

  void* instance() const { return unit.getRuntimeInstance(); }
  void start() { unit.start(); }
  void step() { unit.output(); }
  void terminate() { unit.terminate(); }

  // Declared before the unit because members are built in this order and destroyed in reverse: the
  // record is zeroed before the unit gets its address and outlives the unit.
  Record record{};
  host::InstanceUnit unit;
};

// A run of the lidar "Lidar_1" on a car: the run's data provider holds the experiment's lidar
// model and the result model; the lidar unit and the test-automation unit are both in the run.
class LidarTestAutomationExportsTest : public LidarOnCar {
 protected:
  LidarTestAutomationExportsTest() : plugin(Plugin::get()) {}

  // The run's data objects: a copy of the experiment's lidar model and the result model.
  std::unique_ptr<test_support::ResultHost> makeRunData() {
    // The lidar model is copied into the provider, so what a step writes stays in this run's data.
    // A second call starts again from the experiment's unchanged sensor.
    auto data = std::make_unique<test_support::ResultHost>(std::vector<int>{lidarId});
    data->provider().addDataObject(
        "ovix/lidarmodel",
        std::make_unique<pb::LidarModel>(test_support::lidarModel(*experimentObject)));
    return data;
  }

  // Returns a reference into the provider's model. Take a copy when the sensor must outlive the
  // run data. The cast throws std::bad_cast if the data object has another type.
  static const pb::ScannerSensor& sensorIn(ovixio::DataProvider& provider) {
    return dynamic_cast<const pb::LidarModel&>(provider.getDataObject("ovix/lidarmodel"))
        .sensor(0)
        .scannersensor();
  }

  // Handed out by pointer so the unit stays at one address; the port points into it.
  std::unique_ptr<TestAutomationUnit> createTestAutomationUnit() {
    return std::make_unique<TestAutomationUnit>(plugin.velorin_lidar_ta_get_configuration(),
                                                lidarId);
  }

  const Plugin& plugin;
};

TEST_F(LidarTestAutomationExportsTest, CreatedInstanceHoldsTheInputIOInItsDecorator) {
  auto unit = createTestAutomationUnit();
  ASSERT_NE(unit->instance(), nullptr);
  const auto& instance = *static_cast<RuntimeInstance*>(unit->instance());
  // The outer object is the replay decorator; the object that applies settings sits inside it and
  // is reached through getDecoratedObject.
  EXPECT_EQ(instance.io->getClassName(), "ScannerSensorTAReplay");
  EXPECT_EQ(instance.io->getDecoratedObject().getClassName(), "LidarTestAutomation");
  EXPECT_EQ(instance.io->getPriority(), 0);
  EXPECT_EQ(instance.ioUniqueName, "Lidar_1");
  EXPECT_EQ(instance.startSignature, "void velorin_startFcn(void ** work1, double p1)");
}

TEST_F(LidarTestAutomationExportsTest, PortBlocksAreZeroFilledRecordsReleasedFromTheFront) {
  host::UnitPtr unit = createUnit();
  const ModuleConfiguration configuration = plugin.velorin_lidar_ta_get_configuration();
  auto* plain = reinterpret_cast<ovix::SimulationUnit*>(unit.get());
  // A reference to the unit's own list, so the changes made by createPorts and freePorts below
  // show up here.
  std::vector<void*>& blocks = unit->getPortMemoryList();
  // Leave the unit with no block of its own, so that only the records are reached.
  std::free(blocks.front());
  // The freed pointer must leave the list, or destroying the unit would free it a second time.
  blocks.clear();
  configuration.freePorts(plain);
  EXPECT_TRUE(blocks.empty()) << "a unit without blocks stays as it is";

  configuration.createPorts(plain);
  configuration.createPorts(plain);  // appends a second record
  ASSERT_EQ(blocks.size(), 2u);
  const Record zero{};
  EXPECT_EQ(std::memcmp(blocks[0], &zero, sizeof(Record)), 0);
  EXPECT_EQ(std::memcmp(blocks[1], &zero, sizeof(Record)), 0);
  void* const second = blocks[1];
  host::HostSimulation simulation;
  unit->attach(&simulation, 0);
  try {
    // Block 1 exists in the list, yet the call is refused because access goes by port
    // configuration and not by the number of blocks.
    unit->getPortMemory(1);
    ADD_FAILURE() << "the record has no port configuration";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "No port configuration for port: 1. Cannot get port memory for unit: Lidar_1");
  }
  // One call releases one block: the front slot becomes null and the list keeps its length of 2,
  // so the second block keeps its index.
  configuration.freePorts(plain);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], nullptr) << "the first block is released";
  EXPECT_EQ(blocks[1], second);
  // Destroying the unit frees the second block, which a leak-checking build sees.
}

TEST_F(LidarTestAutomationExportsTest, EnabledSettingsReachTheSensorWhileTheLidarSteps) {
  auto data = makeRunData();
  host::RunContext run(data->provider());
  host::UnitPtr lidarUnit = createUnit();
  auto automation = createTestAutomationUnit();
  // Both units enter the run before either one starts.
  run.addUnit(*lidarUnit);
  run.addInstance(automation->instance());
  host::HostSimulation simulation;
  lidarUnit->attach(&simulation, 0);
  lidarUnit->start();
  automation->start();

  // Each setting is a pair, a Defined flag and a value. Angles are given in degrees and stored in
  // radians, so a yaw of 90 becomes 1.5708, while the position and range are stored unchanged.
  Record& record = automation->record;
  record.LocationXDefined = 1;
  record.LocationX = 2.5;
  record.OrientationYawDefined = 1;
  record.OrientationYaw = 90;
  record.RangeDefined = 1;
  record.Range = 50;
  record.NoiseAziIlluTypeDefined = 1;
  // Type 1 is multiplicative, which makes sigma a plain factor: the 10 below is stored as 10.
  record.NoiseAziIlluType = 1;
  record.NoiseAzimuthIlluminationDefined = 1;
  record.NoiseAzimuthIllumination = 10;
  record.NoiseRangeTypeDefined = 1;
  // Type 0 is additive, which makes sigma an angle in degrees here: the same 10 is stored as 10 *
  // pi / 180 = 0.1745.
  record.NoiseRangeType = 0;
  record.NoiseRangeDefined = 1;
  record.NoiseRange = 10;
  record.DriftRangeUnidirectionalRateDefined = 1;
  // Drift rates may be negative and are converted too: -100 * pi / 180 = -1.7453.
  record.DriftRangeUnidirectionalRate = -100;
  automation->step();
  // The result has to be published before the lidar unit's output call, which turns it into port
  // records.
  data->publish(lidarId, test_support::makeResult(lidarId, {2}));
  lidarUnit->output(1);

  const pb::ScannerSensor& sensor = sensorIn(data->provider());
  EXPECT_EQ(sensor.sensorbase().relativepose().position().x(), 2.5);
  EXPECT_EQ(sensor.sensorbase().relativepose().orientation().yaw(), 1.5707963267948966);
  EXPECT_EQ(sensor.defaultbeaminfo().range(), 50);
  EXPECT_EQ(sensor.noiseazimuthillumination().type(),
            pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
  EXPECT_EQ(sensor.noiseazimuthillumination().sigma(), 10);
  EXPECT_EQ(sensor.noiserangereflection().type(), pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
  EXPECT_EQ(sensor.noiserangereflection().sigma(), 0.17453292519943295);
  EXPECT_EQ(sensor.driftrange().driftrate(), -1.7453292519943295);
  // Index 1 is the second record in the port.
  EXPECT_EQ(static_cast<const VELORIN_SCANNERSENSOR_MESSAGE*>(lidarUnit->getPortMemory(0))[1].Valid,
            1)
      << "the lidar unit steps in the same run";
  automation->terminate();
  lidarUnit->terminate();
}

TEST_F(LidarTestAutomationExportsTest, AnyNonZeroFlagAppliesItsValue) {
  // The sensor after a step of the full record with every flag 1, and with every flag 0xff.
  pb::ScannerSensor applied[2];
  // With 0xff as the second flag, code that tested for exactly 1 would skip the values and the two
  // sensors would differ.
  const std::uint8_t flags[2] = {1, 0xff};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(static_cast<int>(flags[i]));
    auto data = makeRunData();
    // Noise types other than the record's, so that applying each type shows.
    pb::ScannerSensor& stored =
        *dynamic_cast<pb::LidarModel&>(data->provider().mutableDataObject("ovix/lidarmodel"))
             .mutable_sensor(0)
             ->mutable_scannersensor();
    for (pb::ScannerSensor_NoiseInfo* noise :
         {stored.mutable_noiseazimuthillumination(), stored.mutable_noiseazimuthreflection(),
          stored.mutable_noiserangereflection()}) {
      noise->set_type(pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
    }
    // A copy, because the step changes the stored sensor in place.
    const pb::ScannerSensor before = stored;
    host::RunContext run(data->provider());
    auto automation = createTestAutomationUnit();
    run.addInstance(automation->instance());
    automation->start();
    // Assigning replaces the record's contents and not its address, so the port still points at
    // it.
    automation->record = test_support::withFlags(test_support::makeFullTARecord(), flags[i]);
    automation->step();
    applied[i] = sensorIn(data->provider());
    // Without this check, two runs that both ignored the record would yield equal sensors and
    // pass.
    EXPECT_NE(applied[i].SerializeAsString(), before.SerializeAsString());
  }
  test_support::expectEqualMessages(applied[1], applied[0]);
}

TEST_F(LidarTestAutomationExportsTest, RecordWithEveryFlagOffStillWritesTheSensorBack) {
  auto data = makeRunData();
  pb::LidarModel& model =
      dynamic_cast<pb::LidarModel&>(data->provider().mutableDataObject("ovix/lidarmodel"));
  pb::ScannerSensor& stored = *model.mutable_sensor(0)->mutable_scannersensor();
  // The three sub-messages are cleared to show which of them a step creates by itself: range noise
  // and azimuth drift come back empty, the beam info stays absent.
  stored.clear_noiserangereflection();
  stored.clear_driftazimuth();
  stored.clear_defaultbeaminfo();
  pb::ScannerSensor expected = stored;
  host::RunContext run(data->provider());
  auto automation = createTestAutomationUnit();
  run.addInstance(automation->instance());
  automation->start();
  automation->step();

  const pb::ScannerSensor& sensor = sensorIn(data->provider());
  EXPECT_TRUE(sensor.has_noiserangereflection());
  EXPECT_TRUE(sensor.has_driftazimuth());
  EXPECT_FALSE(sensor.has_defaultbeaminfo());
  // Calling the mutable accessor is enough to create an empty sub-message. After these two calls,
  // any other difference from the state before the step fails the comparison.
  expected.mutable_noiserangereflection();
  expected.mutable_driftazimuth();
  test_support::expectEqualMessages(sensor, expected);
}

TEST_F(LidarTestAutomationExportsTest, RefusedValueFailsTheStepAndChangesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    // A std::function, since the rows that capture nan cannot convert to a plain function pointer.
    std::function<void(Record&)> fill;
    const char* message;
  } rows[] = {
      {"range below its minimum",
       [](Record& r) {
         r.LocationXDefined = 1;  // applied before the range, and still not written
         r.LocationX = 7;
         r.RangeDefined = 1;
         r.Range = 0.009;
       },
       "Invalid input value: Range can not be set to 0.009. It should be between 0.01 and 1000.\n"},
      {"NaN position",
       [nan](Record& r) {
         // NaN has to be refused explicitly: it compares false with any bound, so a test for too
         // small or too large would let it through.
         r.LocationYDefined = 1;
         r.LocationY = nan;
       },
       "Invalid input value: LocationY can not be set to nan.\n"},
      {"NaN noise sigma",
       [nan](Record& r) {
         r.NoiseElevationReflectionDefined = 1;
         r.NoiseElevationReflection = nan;
       },
       "Invalid input value: Noise input can not be set to nan. It should be between 0 and 360.\n"},
      {"noise type 2",
       [](Record& r) {
         r.NoiseRangeTypeDefined = 1;
         // Types 0 and 1 are accepted elsewhere in these tests; 2 is the first value above them.
         r.NoiseRangeType = 2;
       },
       "Invalid input value: Noise type can not be set to 2.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh data and a fresh unit per row, so one refused step cannot influence the next row.
    auto data = makeRunData();
    host::RunContext run(data->provider());
    auto automation = createTestAutomationUnit();
    run.addInstance(automation->instance());
    automation->start();
    // Taken after start, so the comparison at the end covers the step alone.
    const std::string before = sensorIn(data->provider()).SerializeAsString();
    row.fill(automation->record);
    try {
      automation->step();
      ADD_FAILURE() << "step accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
    // Comparing the whole serialized sensor also catches a partial write, such as the first row's
    // LocationX of 7, which is accepted before the range is refused.
    EXPECT_EQ(sensorIn(data->provider()).SerializeAsString(), before);
  }
}

// Steps of both units in one run with the given test data; `input` fills the record of a step.
struct RunOutcome {
  replay::CompareTestReport lidarReport;
  replay::CompareTestReport automationReport;
  // Held by value, as the provider it is read from is gone once the run returns.
  pb::ScannerSensor sensor;
};

class RecordedRunTest : public LidarTestAutomationExportsTest {
 protected:
  // Runs three steps, with the automation unit ahead of the lidar unit in each. Default test data
  // means neither recording nor comparing, and an empty input leaves the record zeroed. Inside the
  // body, the local named run hides this method.
  RunOutcome run(host::TestData lidarData, host::TestData automationData,
                 const std::function<void(int, Record&)>& input) {
    auto data = makeRunData();
    host::RunContext run(data->provider());
    host::UnitPtr lidarUnit = createUnit();
    auto automation = createTestAutomationUnit();
    run.addUnit(*lidarUnit, lidarData);
    run.addInstance(automation->instance(), automationData);
    host::HostSimulation simulation;
    lidarUnit->attach(&simulation, 0);
    lidarUnit->start();
    automation->start();
    for (int step = 0; step < 3; ++step) {
      // Clears flags and values left from the previous step, so a step's input is exactly what the
      // callback sets.
      automation->record = Record{};
      if (input) input(step, automation->record);
      automation->step();
      // The result grows with the step, to 1, 2 and then 3 records, and carries the step number as
      // its time.
      data->publish(lidarId, test_support::makeResult(lidarId, {step + 1}, step));
      lidarUnit->output(step);
    }
    automation->terminate();
    lidarUnit->terminate();
    // The reports are fetched after both units have terminated, while the run context still
    // exists.
    return {run.getReport(*lidarUnit), run.getReport(automation->instance()),
            sensorIn(data->provider())};
  }

  // Step 0 sets x 1 and range 100; step 1 sets x 2, pitch 3 and range 101; step 2 sets x 3 and
  // range 102. Pitch is flagged in step 1 alone, so the 6 in step 2's field is ignored and the
  // sensor ends with a pitch of 3 degrees.
  static void poseAndRange(int step, Record& record) {
    record.LocationXDefined = 1;
    record.LocationX = 1.0 + step;
    record.OrientationPitchDefined = step % 2;
    record.OrientationPitch = 3.0 * step;
    record.RangeDefined = 1;
    record.Range = 100.0 + step;
  }

  // Must stay ahead of the two paths, which are built from it. The framework creates a new fixture
  // per test, so tests do not share files.
  test_support::TempDir directory;
  const std::string lidarFile = directory.file("lidar.txt");
  const std::string automationFile = directory.file("automation.txt");
};

TEST_F(RecordedRunTest, SecondRunComparesCleanAndAChangedInputIsTheOneMismatch) {
  // Writes both files, which the two comparing runs below read.
  const RunOutcome recorded = run({host::TestData::Mode::kRecord, lidarFile},
                                  {host::TestData::Mode::kRecord, automationFile}, poseAndRange);
  EXPECT_EQ(recorded.sensor.defaultbeaminfo().range(), 102);

  const RunOutcome same = run({host::TestData::Mode::kCompare, lidarFile},
                              {host::TestData::Mode::kCompare, automationFile}, poseAndRange);
  EXPECT_TRUE(same.lidarReport.passed()) << same.lidarReport.toString();
  EXPECT_TRUE(same.automationReport.passed()) << same.automationReport.toString();
  // 46 values are compared per record and step, 138 in total.
  EXPECT_EQ(same.automationReport.getComparedValueCount(), 3u * 46u);
  // 16 values are compared per lidar record, over 1 + 2 + 3 records: 96 in total.
  EXPECT_EQ(same.lidarReport.getComparedValueCount(), (1u + 2u + 3u) * 16u);

  const RunOutcome changed =
      run({host::TestData::Mode::kCompare, lidarFile},
          {host::TestData::Mode::kCompare, automationFile}, [](int step, Record& record) {
            // Only the last step differs: LocationX is 3.5 where 3 was recorded. The lidar report
            // still passes because the test publishes the lidar's results itself, whatever the
            // pose.
            poseAndRange(step, record);
            if (step == 2) record.LocationX += 0.5;
          });
  EXPECT_TRUE(changed.lidarReport.passed()) << changed.lidarReport.toString();
  // Stops the test on a wrong count, so that reading element 0 below is valid.
  ASSERT_EQ(changed.automationReport.getMismatches().size(), 1u)
      << changed.automationReport.toString();
  const replay::CompareTestReport::Mismatch& mismatch = changed.automationReport.getMismatches()[0];
  EXPECT_EQ(mismatch.kind, replay::CompareTestReport::Kind::kValueDiffers);
  EXPECT_EQ(mismatch.timeStamp, 2);
  EXPECT_EQ(mismatch.name, "LocationX");
  EXPECT_EQ(mismatch.recorded, 3);
  EXPECT_EQ(mismatch.actual, 3.5);
}

TEST_F(RecordedRunTest, ReplayedInputsDriveTheSensorAsRecorded) {
  const RunOutcome recorded =
      run({}, {host::TestData::Mode::kRecord, automationFile}, poseAndRange);
  // With no input callback the record stays zeroed with its flags off, so the final pose and range
  // can come only from the file.
  const RunOutcome replayed = run({}, {host::TestData::Mode::kReplay, automationFile}, nullptr);
  test_support::expectEqualMessages(replayed.sensor, recorded.sensor);
  EXPECT_EQ(replayed.sensor.sensorbase().relativepose().position().x(), 3);
  // The pitch of 3 degrees dates from step 1. It survives step 2 only if the flags are replayed
  // along with the values; otherwise the 6 would be applied.
  EXPECT_EQ(replayed.sensor.sensorbase().relativepose().orientation().pitch(),
            3 * 3.141592653589793 / 180);
}

}  // namespace
