#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "HostRun.h"

namespace lidarhost {

class PluginExports;

// The exit statuses of the commands.
constexpr int kExitClean = 0;       // done; a compare found no mismatch
constexpr int kExitMismatches = 1;  // a compare found mismatches
constexpr int kExitError = 2;       // anything failed (thrown as std::runtime_error)

struct RunOptions {
  std::string experiment;      // the KOR file; its folder is the experiment folder
  std::string bundle;          // configure through "Protobuf" from this bundle; empty: "KOR"
  std::string results;         // results file; empty: every sensor receives nothing
  std::string testAutomation;  // test-automation file; empty: no test-automation units
  std::size_t steps = 0;       // 0: all steps of the results file (1 without one)
  TestDataFolder testData;
  bool json = false;
  bool verbose = false;
};

// The commands of lidar-host. Each prints to `out`, progress and warnings to `err`, returns its
// exit status, and throws std::runtime_error (exit status kExitError) naming what failed, a
// write to `out` that failed included. A file or folder a command writes is written beside its
// destination and put in place only when the command succeeds (StagedOutput).

// Configures, builds and steps the run, prints the tables and each step's detection records,
// then records or compares the test data. Every input is read and checked and every unit
// started before the first line of output. A recording replaces its folder as a whole, which
// must not hold anything but test-data files.
int runCommand(const PluginExports& exports, const RunOptions& options, std::FILE* out,
               std::FILE* err);
// The sensor and module tables alone.
int sensorsCommand(const PluginExports& exports, const std::string& experiment,
                   const std::string& bundle, bool json, std::FILE* out, std::FILE* err);
// Writes the bundle of the experiment: the lidar model the "KOR" import published and the
// experiment's world model.
int bundleCommand(const PluginExports& exports, const std::string& experiment,
                  const std::string& bundle, std::FILE* out);
// Writes the results file `from` in the form the name `to` gives (ResultsFile), step by step,
// each step checked as a run reads it; `to` is replaced only when complete.
int convertCommand(const std::string& from, const std::string& to, std::FILE* out);

}  // namespace lidarhost
