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

TEST(ExportedSymbols, PluginHoldsNoTypeInformationOfThePlatformTypes) {
  // The host's libraries define the object-model contract, the experiment
  // model and the core framework; a copy inside the plug-in would give those
  // types a second identity.
  std::istringstream symbols(run("nm --defined-only -C '" LIDAR_PLUGIN_PATH "'"));
  for (std::string line; std::getline(symbols, line);) {
    const auto at = std::min(line.find("typeinfo for ovix::"), line.find("typeinfo for zel::"));
    if (at == std::string::npos) continue;
    const std::string type = line.substr(at + 13);
    // Class templates instantiated over the plug-in's own messages are its own.
    EXPECT_NE(type.find('<'), std::string::npos) << "plug-in defines " << line;
  }
}

}  // namespace
