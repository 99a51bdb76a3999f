/*
 * Opens a capture or replay step by handing its time stamp to the compare-test file, if there is
 * one.
 */
#include "scannersensor/ReplayStep.h"

#include <stdexcept>

namespace scannersensor {

ovix::CompareTestFileIO* beginReplayStep(const replay::CaptureReplay& replay,
                                         const std::vector<void*>& ports,
                                         const char* noPortMessage) {
  ovix::CompareTestFileIO* file = replay.getReplayContext();
  if (file == nullptr) return nullptr;
  // Comes before the time stamp, so a refused step does not reach the file.
  if (ports.empty() || ports.front() == nullptr) throw std::runtime_error(noPortMessage);
  file->handleTimeStamp(replay.getTimeStamp());
  return file;
}

}  // namespace scannersensor
