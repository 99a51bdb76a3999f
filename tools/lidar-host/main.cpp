// lidar-host: the stand-in for the platform's host. It loads the lidar plug-in with dlopen and
// drives it through its exports as the platform would: configure a run from an experiment,
// build one unit per lidar, step them with the results of a results file, print the detection
// records, and record or compare the run's test data.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <system_error>

#include "HostCommands.h"
#include "PluginExports.h"

namespace {

// Starts with a colon because it is appended to the help sentences of both --record and --compare.
const char* const kTestDataHelp =
    ": a folder with one test-data file per unit, named after the unit (RoofLidar.txt; a "
    "test-automation unit's name adds _TA: RoofLidar_TA.txt)";

// A whole number of 1 or more, in decimal digits alone.
bool parseSteps(const std::string& text, std::size_t* steps) {
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and takes no '+', nor a '-' for an unsigned type. "10" passes;
  // "10x" fails because parsing stops before the end; an empty text or a number too large for
  // size_t sets `error`. "0" is stored and then refused, so *steps must not be used after a false
  // return.
  const auto [stop, error] = std::from_chars(text.data(), end, *steps);
  return error == std::errc() && stop == end && *steps >= 1;
}

}  // namespace

// The options are bound to local variables that CLI11 fills during parse(), so those variables
// must outlive it and hold only their defaults before it. After parsing, the one chosen command is
// run and its result becomes the exit status.
int main(int argc, char** argv) {
  CLI::App app{
      "Stand-in host of the lidar plug-in: configures a run from a KOR experiment, steps one "
      "lidar unit per sensor through the plug-in's exports and prints the detection records."};
  // Exactly one command must be given; the final return below relies on this.
  app.require_subcommand(1);
  // Lets --plugin stand after the command's name as well as before it. Subcommands inherit this
  // setting when they are created, so it has to precede the add_subcommand() calls.
  app.fallthrough();
  // Must hold its default before capture_default_str() runs, which copies the current value into
  // the help text.
  std::string plugin = LIDAR_PLUGIN_PATH;
  app.add_option("--plugin", plugin, "the plug-in library to load")
      ->capture_default_str()
      ->type_name("PATH");

  lidarhost::RunOptions run;
  std::string record;
  std::string compare;
  CLI::App* runCommand = app.add_subcommand(
      "run", "Configure, build and step a run; print its tables and detection records.");
  runCommand->add_option("EXPERIMENT", run.experiment, "the experiment's KOR file")->required();
  runCommand
      ->add_option("--results", run.results,
                   "results file (lidarhost.schema.ResultsFile: protobuf text format, or "
                   "binary when its name ends in .binpb): each step's time and sensor results, "
                   "read step by step; without it sensors see nothing")
      ->type_name("FILE");
  // Kept as text so that parseSteps() decides what counts as a number and the error can quote
  // exactly what was typed.
  std::string steps;
  CLI::Option* stepsOption =
      runCommand
          ->add_option("--steps", steps,
                       "run the first N steps (default: every step of the results file, 1 "
                       "without one)")
          ->type_name("N");
  CLI::Option* recordOption =
      runCommand
          ->add_option("--record", record,
                       std::string("write the run's test data into DIR") + kTestDataHelp)
          ->type_name("DIR");
  CLI::Option* compareOption =
      runCommand
          ->add_option("--compare", compare,
                       std::string("compare the run with the test data in DIR") + kTestDataHelp +
                           "; prints every mismatch and a summary; exit status 1 on mismatches")
          ->type_name("DIR");
  // Giving both is a parse error, so at most one of `record` and `compare` is set when the run's
  // test data is chosen below.
  recordOption->excludes(compareOption);
  runCommand
      ->add_option("--ta", run.testAutomation,
                   "test-automation file (protobuf text format, "
                   "lidarhost.schema.TestAutomationFile): a test-automation unit for each "
                   "sensor it names")
      ->type_name("FILE");
  runCommand
      ->add_option("--bundle", run.bundle,
                   "configure through \"Protobuf\" from this bundle (written by `bundle`; "
                   "its name ends in .pb) instead of importing EXPERIMENT")
      ->type_name("FILE.pb");
  runCommand->add_flag("--json", run.json, "write JSON lines instead of tables");
  runCommand->add_flag("--verbose", run.verbose, "print every field of each detection record");

  // `experiment` is shared by the sensors and bundle commands, which works because only one
  // command is parsed per call. The run command keeps its own in RunOptions.
  std::string experiment;
  std::string bundle;
  bool json = false;
  CLI::App* sensorsCommand = app.add_subcommand(
      "sensors", "Configure the experiment; print the sensor and module tables.");
  sensorsCommand->add_option("EXPERIMENT", experiment, "the experiment's KOR file")->required();
  sensorsCommand
      ->add_option("--bundle", bundle, "configure through \"Protobuf\" from this bundle instead")
      ->type_name("FILE.pb");
  sensorsCommand->add_flag("--json", json, "write JSON lines instead of tables");

  std::string bundleOut;
  CLI::App* bundleCommand = app.add_subcommand(
      "bundle", "Write the protobuf bundle of an imported experiment, for \"Protobuf\".");
  bundleCommand->add_option("EXPERIMENT", experiment, "the experiment's KOR file")->required();
  bundleCommand->add_option("OUT", bundleOut, "the bundle file to write; its name ends in .pb")
      ->required();

  std::string convertFrom;
  std::string convertTo;
  CLI::App* convertCommand = app.add_subcommand(
      "convert",
      "Write a results file in the other form: text (protobuf text format, for files people "
      "edit) or binary (a name ending in .binpb: compact and read much faster, for large "
      "files). The form of each file is told by its name.");
  convertCommand->add_option("FROM", convertFrom, "the results file to read")->required();
  convertCommand->add_option("TO", convertTo, "the results file to write")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Empty when no command was recognised. A mistake after a valid command, such as `run` without
    // its EXPERIMENT, skips this block and gets CLI11's own message.
    if (app.get_subcommands().empty()) {
      for (const std::string& word : app.remaining()) {
        // Unknown options are not candidates for a mistyped command. `rn x` is reported as unknown
        // command 'rn', while `--bad` alone falls through to the test for a missing command.
        if (word.rfind('-', 0) == 0) continue;
        std::fprintf(stderr,
                     "lidar-host: error: unknown command '%s': the commands are run, sensors, "
                     "bundle and convert\nRun with --help for more information.\n",
                     word.c_str());
        return lidarhost::kExitError;
      }
      // Checked by type because a request for help also arrives as a ParseError; with no command
      // given, it must go on to app.exit() and print the help.
      if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        std::fprintf(stderr,
                     "lidar-host: error: a command is required: run, sensors, bundle or "
                     "convert\nRun with --help for more information.\n");
        return lidarhost::kExitError;
      }
    }
    // Prints the help or the error and returns 0 for help. The help goes through std::cout, whose
    // buffer may hide a failed write until it is flushed, so the stream is tested only after the
    // flush.
    const int status = app.exit(error);
    std::cout.flush();
    if (!std::cout) {
      std::fprintf(stderr, "lidar-host: error: cannot write the standard output\n");
      return lidarhost::kExitError;
    }
    // CLI11 has a different code for each kind of error; they are all folded into the host's
    // single error status.
    return status == 0 ? lidarhost::kExitClean : lidarhost::kExitError;
  }
  // Asks whether the option was given, not whether its text is empty, so an empty N is refused
  // too. Without the option, run.steps keeps the value RunOptions starts with.
  if (stepsOption->count() > 0 && !parseSteps(steps, &run.steps)) {
    std::fprintf(stderr,
                 "lidar-host: error: --steps must be a whole number of 1 or more, not '%s'\n",
                 steps.c_str());
    return lidarhost::kExitError;
  }

  try {
    // Converting needs no plug-in.
    if (*convertCommand) return lidarhost::convertCommand(convertFrom, convertTo, stdout);
    // Loaded only once the arguments are accepted, so usage errors are reported without touching
    // the library. It stays in scope until the command has returned.
    const lidarhost::PluginExports exports(plugin);
    if (*runCommand) {
      // An empty folder name counts as not given, and run.testData then keeps its default.
      if (!record.empty()) run.testData = {lidarhost::TestDataFolder::Mode::kRecord, record};
      if (!compare.empty()) run.testData = {lidarhost::TestDataFolder::Mode::kCompare, compare};
      return lidarhost::runCommand(exports, run, stdout, stderr);
    }
    if (*sensorsCommand) {
      return lidarhost::sensorsCommand(exports, experiment, bundle, json, stdout, stderr);
    }
    // No test is needed: one command is required, and the other three have returned by now.
    return lidarhost::bundleCommand(exports, experiment, bundleOut, stdout);
  } catch (const std::exception& error) {
    // Pushes out the tables printed so far, so that they come before the error message when both
    // streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "lidar-host: error: %s\n", error.what());
    return lidarhost::kExitError;
  }
}
