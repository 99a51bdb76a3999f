// Reads libLidarPlugin.so's symbol tables as the dynamic linker sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The output of a command; fails the test when it cannot run.
std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string output;
  char buffer[4096];
  while (size_t count = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, count);
  return output;
}

std::set<std::string> lines(std::istream& in) {
  std::set<std::string> result;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) result.insert(line);
  }
  return result;
}

TEST(ExportedSymbols, DynamicSymbolTableHoldsExactlyTheExports) {
  std::ifstream listFile(VELORIN_TEST_DATA_DIR "/LidarPluginExports.txt");
  ASSERT_TRUE(listFile) << "export list missing";
  const std::set<std::string> expected = lines(listFile);

  std::istringstream table(
      run("nm -D --defined-only --format=just-symbols '" LIDAR_PLUGIN_PATH "'"));
  const std::set<std::string> exported = lines(table);
  EXPECT_EQ(exported, expected);
}

// The types whose type information the platform's shared libraries define, from lines of
// `nm -C` output.
std::set<std::string> typeInfoNames(std::istream& symbols) {
  std::set<std::string> types;
  for (std::string line; std::getline(symbols, line);) {
    const auto at = line.find("typeinfo for ");
    if (at != std::string::npos) types.insert(line.substr(at + 13));
  }
  return types;
}

TEST(ExportedSymbols, PluginDuplicatesNoTypeOfThePlatform) {
  // The host's libraries define the object-model contract, the experiment model and the host
  // runtime's classes; a copy inside the plug-in would give those types a second identity.
  std::istringstream platformSymbols(
      run("nm -D --defined-only -C " VELORIN_PLATFORM_LIBRARIES " 2>/dev/null"));
  const std::set<std::string> platformTypes = typeInfoNames(platformSymbols);
  ASSERT_NE(platformTypes.count("ovix::pb_objects::WorldObject"), 0u) << "platform not read";

  // Classes without a key function are emitted by every library that uses them and merged:
  // the unit interfaces declared for hosts in include/velorin, and the host runtime's handler
  // classes, whose virtual tables the plug-in exports.
  const std::set<std::string> shared = {"ISimulation", "ovix::ISimulationUnit", "ErrorHandler",
                                        "LogHandler"};
  std::istringstream symbols(run("nm --defined-only -C '" LIDAR_PLUGIN_PATH "'"));
  for (std::string line; std::getline(symbols, line);) {
    const auto at = line.find(" typeinfo for ");
    if (at == std::string::npos) continue;
    const std::string type = line.substr(at + 14);
    // Template instantiations and the standard library's types are made by every user.
    if (type.find('<') != std::string::npos || type.rfind("std::", 0) == 0) continue;
    if (shared.count(type) != 0) continue;
    EXPECT_EQ(platformTypes.count(type), 0u) << "plug-in defines " << line;
  }
}

}  // namespace
