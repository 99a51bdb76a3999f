/*
 * Ties runtime instances to a simulation run and, when one starts, gives its IO the run's data
 * provider and test-data set-up. A registry shared by all runs maps an instance's address to its
 * run, while the run holds a member entry with the test data, compare report and set-up flag; one
 * mutex guards both maps. An instance is added, then started once or more, and detached when it is
 * removed or the run ends. The run does not own its instances.
 */
#include "host/RunContext.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "ovix/CaptureReplay.h"
#include "ovix/IOvixIO.h"
#include "ovix/OvixIO.h"
#include "velorin/RuntimeInstance.h"
#include "velorin/SimulationUnit.h"

namespace host {

namespace {

// Which run each instance is part of; also guards every run's member list.
std::mutex registryMutex;

// Takes no lock itself: callers must hold registryMutex.
std::unordered_map<const void*, RunContext*>& registry() {
  static auto* runs = new std::unordered_map<const void*, RunContext*>();  // outlives every run
  return *runs;
}

}  // namespace

RunContext::RunContext(ovixio::DataProvider& dataProvider, std::string dataProviderGroupName)
    : dataProvider_(dataProvider), dataProviderGroupName_(std::move(dataProviderGroupName)) {}

RunContext::~RunContext() {
  {
    const std::lock_guard<std::mutex> lock(registryMutex);
    for (const auto& entry : members_) registry().erase(entry.first);
  }
  // Runs after the registry entries are gone, so find no longer returns this run, and while
  // members_ still holds the reports an IO may point at. Each instance must still exist, since
  // detach dereferences it.
  for (const auto& entry : members_) detach(entry.first);
}

void RunContext::addInstance(void* work1, TestData testData) {
  if (work1 == nullptr) {
    throw std::invalid_argument("RunContext::addInstance: no runtime instance given");
  }
  if (testData.mode != TestData::Mode::kNone && testData.path.empty()) {
    throw std::invalid_argument("RunContext::addInstance: test data without a file path");
  }
  // Its address stays fixed while the instance is in the run, which start relies on when it passes
  // out a pointer to the report.
  auto member = std::make_unique<Member>();
  member->testData = std::move(testData);
  const std::lock_guard<std::mutex> lock(registryMutex);
  // The registry spans all runs, so an instance held by another run is refused just like a repeat
  // in this one.
  if (registry().count(work1) != 0) {
    throw std::logic_error("RunContext::addInstance: the runtime instance of '" +
                           static_cast<const RuntimeInstance*>(work1)->ioUniqueName +
                           "' is already part of a run");
  }
  members_.emplace(work1, std::move(member));
  try {
    registry().emplace(work1, this);
  } catch (...) {
    // Undoes the first insertion so the two maps agree; otherwise this run would keep a member
    // that find cannot see.
    members_.erase(work1);
    throw;
  }
}

void RunContext::addUnit(ovix::ISimulationUnit& unit, TestData testData) {
  addInstance(unit.getRuntimeInstance(), std::move(testData));
}

const replay::CompareTestReport& RunContext::getReport(const void* work1) const {
  return member(work1).report;
}

const replay::CompareTestReport& RunContext::getReport(const ovix::ISimulationUnit& unit) const {
  return getReport(unit.getRuntimeInstance());
}

ovixio::DataProvider& RunContext::getDataProvider() const { return dataProvider_; }

const std::string& RunContext::getDataProviderGroupName() const { return dataProviderGroupName_; }

void RunContext::start(RuntimeInstance& instance, const ovixio::OvixIOParameters& parameters) {
  Member& entry = member(&instance);
  if (instance.io == nullptr) {
    throw std::runtime_error("Runtime instance of '" + instance.ioUniqueName + "' has no IO");
  }
  const TestData& testData = entry.testData;
  auto* replayable = dynamic_cast<replay::CaptureReplay*>(instance.io);
  if (testData.mode != TestData::Mode::kNone && replayable == nullptr) {
    throw std::runtime_error("The IO of '" + instance.ioUniqueName +
                             "' has no capture/replay side for its test data");
  }
  // A set-up left from elsewhere may point at a report that is gone.
  if (!entry.testDataSetUp && replayable != nullptr) replayable->clearReplayContext();
  // The provider goes in before initializeRuntime, during which the IO registers its data
  // interfaces.
  instance.io->getDecoratedObject().setDataProvider(&dataProvider_);
  instance.io->initializeRuntime(parameters, dataProviderGroupName_);

  // A restart stops here, so a recording or comparison already set up carries on. Past this line
  // the mode is not kNone, hence replayable was checked as non-null above.
  if (entry.testDataSetUp || testData.mode == TestData::Mode::kNone) return;
  switch (testData.mode) {
    case TestData::Mode::kRecord:
      replayable->initializeCompareTest(testData.path, false, nullptr);
      break;
    case TestData::Mode::kCompare:
      replayable->initializeCompareTest(testData.path, true, &entry.report);
      break;
    case TestData::Mode::kReplay:
      replayable->initializeReplay(testData.path);
      break;
    case TestData::Mode::kNone:
      break;
  }
  // Set last: if the set-up throws, the flag stays false and the next start clears the IO and
  // tries again.
  entry.testDataSetUp = true;
}

RunContext* RunContext::find(const void* work1) {
  const std::lock_guard<std::mutex> lock(registryMutex);
  const auto found = registry().find(work1);
  // The lock covers only the lookup; it does not keep the returned run alive.
  return found == registry().end() ? nullptr : found->second;
}

void RunContext::remove(const void* work1) {
  {
    const std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = registry().find(work1);
    if (found == registry().end()) return;
    // The registry entry is erased last because found is what leads to the run.
    found->second->members_.erase(work1);
    registry().erase(found);
  }
  // The report went with the member: nothing may point at it now.
  detach(work1);
}

void RunContext::detach(const void* work1) {
  // The const comes only from the map's key type. The address must be that of a live
  // RuntimeInstance.
  auto& instance = *static_cast<RuntimeInstance*>(const_cast<void*>(work1));
  if (instance.io == nullptr) return;
  if (auto* replayable = dynamic_cast<replay::CaptureReplay*>(instance.io)) {
    replayable->clearReplayContext();
  }
  instance.io->getDecoratedObject().setDataProvider(nullptr);
}

// Only the lookup is locked; the reference holds until the instance is removed or the run ends.
RunContext::Member& RunContext::member(const void* work1) const {
  const std::lock_guard<std::mutex> lock(registryMutex);
  const auto found = members_.find(work1);
  if (found == members_.end()) {
    throw std::invalid_argument("RunContext: the runtime instance is not part of this run");
  }
  return *found->second;
}

}  // namespace host
