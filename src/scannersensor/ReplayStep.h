#pragma once

#include <vector>

#include "ovix/CaptureReplay.h"
#include "ovix/CompareTestFileIO.h"

namespace scannersensor {

// Starts a capture or replay hook's step on the port records: null, and nothing done, when
// `replay` has no compare-test file; otherwise checks that `ports` has a first block
// (std::runtime_error `noPortMessage` if not), hands the step's time stamp to the file and
// returns the file.
ovix::CompareTestFileIO* beginReplayStep(const replay::CaptureReplay& replay,
                                         const std::vector<void*>& ports,
                                         const char* noPortMessage);

}  // namespace scannersensor
