/*
 * Runs zel::getHostName against a fake host name for a table of lengths and failures, then once
 * against the real system. An empty name and a failing system call are both expected to give
 * "localhost".
 */
#include "zel/HostName.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "support/FakeHostName.h"

namespace {

using Answer = test_support::FakeHostName::Answer;

TEST(HostName, ReadsNamesOfEveryLengthUnchanged) {
  // HOST_NAME_MAX does not count the terminating null, hence the extra byte in the buffer further
  // down.
  const std::string longest(HOST_NAME_MAX, 'n');
  // This name has 7 + 300 + 8 = 315 characters. It runs under both answers because glibc reports
  // an error for a buffer that is too small, while a truncating system cuts the name.
  const std::string longer = "Render-" + std::string(300, 'x') + ".Example";
  const struct {
    const char* name;
    std::string machine;
    Answer answer;
    std::string expected;
  } cases[] = {
      {"short", "render01", Answer::kLikeGlibc, "render01"},
      {"mixed case kept", "Build-Host.LAB", Answer::kLikeGlibc, "Build-Host.LAB"},
      {"one below the longest", longest.substr(1), Answer::kLikeGlibc, longest.substr(1)},
      {"the longest the system allows", longest, Answer::kLikeGlibc, longest},
      {"the longest, truncating system", longest, Answer::kTruncating, longest},
      {"longer than the system allows", longer, Answer::kLikeGlibc, longer},
      {"longer, truncating system", longer, Answer::kTruncating, longer},
      {"empty", "", Answer::kLikeGlibc, "localhost"},
      {"the system fails", "render01", Answer::kFailing, "localhost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake lives for one iteration, so it is gone before the next row installs its own.
    const test_support::FakeHostName machine(c.machine, c.answer);
    EXPECT_EQ(zel::getHostName(), c.expected);
  }

  // Without a fake, the system's own name.
  char own[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(::gethostname(own, sizeof own), 0);
  EXPECT_EQ(zel::getHostName(), own[0] == '\0' ? "localhost" : own);
}

}  // namespace
