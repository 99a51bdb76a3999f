#pragma once

#include <map>
#include <memory>
#include <string>

#include "objectmodel/Api.h"
#include "ovix/CompareTestReport.h"
#include "ovix/DataProvider.h"
#include "ovix/OvixIOParameters.h"

struct RuntimeInstance;

namespace ovix {
class ISimulationUnit;
}

namespace host {

// What a unit does with its test-data file in a run (the file format is
// ovix::CompareTestFileIO's).
struct TestData {
  enum class Mode {
    kNone,     // no test data
    kRecord,   // write the unit's values of every step into `path`
    kCompare,  // compare them with the values recorded in `path`; mismatches go to the report
    kReplay,   // hand the recorded values back to the unit (test-automation inputs)
  };
  Mode mode = Mode::kNone;
  std::string path;
};

// One simulation run as the host runtime sees it: the data provider its units read and write,
// the data-provider group they run in, and per runtime instance what it does with test data.
//
// The host sets up one run per simulation and adds each unit's runtime instance before the
// unit starts; velorin_startFcn_parameters finds the run through the instance. An instance
// belongs to at most one run at a time, and is taken out of it (disposeRuntimeInstance does)
// before it is deleted.
//
// What a start sets up belongs to the run: the IO's data provider and the test data (a compare
// test reports into the run's report). Ending the run detaches each of its instances, and so
// does taking one out of it: the IO loses the data provider and the test-data set-up
// (unfinished: a recording keeps what it wrote so far), so a later step fails with
// "Data-provider not set" and a later terminate finishes no test data. The instances are not
// disposed of; each can join another run and start again there.
//
// Adding and looking up are safe from several threads; everything else runs on the thread that
// steps the units.
class OVIX_API RunContext {
 public:
  // `dataProvider` is not owned and must outlive the run.
  explicit RunContext(ovixio::DataProvider& dataProvider, std::string dataProviderGroupName = "");
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Makes the runtime instance `work1` part of this run. Throws std::invalid_argument for a
  // null instance, std::logic_error for one that already is part of a run, and
  // std::invalid_argument for a mode other than kNone without a path.
  void addInstance(void* work1, TestData testData = {});
  // The same for the unit's runtime instance.
  void addUnit(ovix::ISimulationUnit& unit, TestData testData = {});

  // The compare report of an instance added with TestData::Mode::kCompare (empty for the other
  // modes); std::invalid_argument for an instance not part of this run.
  const replay::CompareTestReport& getReport(const void* work1) const;
  const replay::CompareTestReport& getReport(const ovix::ISimulationUnit& unit) const;

  ovixio::DataProvider& getDataProvider() const;
  const std::string& getDataProviderGroupName() const;

  // The start of one of the run's instances (see velorin_startFcn_parameters). The first start
  // in this run drops any test-data set-up the IO still has, then sets up the run's (none for
  // TestData::Mode::kNone). A later start in this run initialises the IO again (its data
  // interfaces are replaced, not added to) and keeps the test data as the first start set it
  // up: a recording goes on, nothing recorded is lost; after a terminate it stays finished, so
  // its steps fail.
  void start(RuntimeInstance& instance, const ovixio::OvixIOParameters& parameters);

  // The run the instance is part of, or null.
  static RunContext* find(const void* work1);
  // Takes the instance out of its run, if it is part of one.
  static void remove(const void* work1);

 private:
  struct Member {
    TestData testData;
    replay::CompareTestReport report;
    bool testDataSetUp = false;  // the run's test data is set up in the IO
  };
  // The member entry of an instance of this run; std::invalid_argument for any other.
  Member& member(const void* work1) const;
  // Takes back what the run's starts gave the instance: data provider and test data.
  static void detach(const void* work1);

  ovixio::DataProvider& dataProvider_;
  std::string dataProviderGroupName_;
  std::map<const void*, std::unique_ptr<Member>> members_;
};

}  // namespace host
