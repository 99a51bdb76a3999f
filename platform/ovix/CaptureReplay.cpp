/*
 * Holds the test-data file of a unit and numbers its steps. Both set-ups finish building the file
 * object before they hand it to install, so an exception while opening or parsing leaves the old
 * file and its step count untouched.
 */
#include "ovix/CaptureReplay.h"

#include <utility>

namespace replay {

using ovix::CompareTestFileIO;

CaptureReplay::CaptureReplay() = default;

CaptureReplay::~CaptureReplay() = default;

void CaptureReplay::initializeCompareTest(const std::string& path, bool compare,
                                          CompareTestReport* report) {
  install(std::make_unique<CompareTestFileIO>(
      path, compare ? CompareTestFileIO::Mode::kCompare : CompareTestFileIO::Mode::kRecord,
      report));
}

ovix::CompareTestFileIO* CaptureReplay::getReplayContext() const { return compareTestFile_.get(); }

void CaptureReplay::initializeReplay(const std::string& path) {
  install(std::make_unique<CompareTestFileIO>(path, CompareTestFileIO::Mode::kReplay));
}

void CaptureReplay::clearReplayContext() { install(nullptr); }

std::int64_t CaptureReplay::getTimeStamp() const { return timeStamp_; }

void CaptureReplay::beginStep() { timeStamp_ = nextTimeStamp_++; }

void CaptureReplay::finishCompareTest() {
  if (compareTestFile_ != nullptr) compareTestFile_->finish();
}

void CaptureReplay::install(std::unique_ptr<CompareTestFileIO> file) {
  compareTestFile_ = std::move(file);
  // A new file restarts the numbering, so its first step looks up time stamp 0, whatever ran
  // before.
  nextTimeStamp_ = 0;
  timeStamp_ = 0;
}

}  // namespace replay
