/*
 * Runs callables through exceptionToErrorCode and checks the code returned and the text kept, then
 * checks that warnings pile up in one store until they are taken. Each call replaces the last
 * message, so lastErrorMessage has to be read before the next call. Warnings outlive a single test
 * and are shared between threads, so both warning tests first take whatever is already stored.
 */
#include "ovix/ErrorCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "ovix/ErrorStorage.h"

namespace {

// A thrown type may report the code of its base: out_of_range gives kLogicError and range_error
// gives kRuntimeError. invalid_argument is a logic_error too but has its own code, so it has to be
// told apart before that base is considered.
TEST(ExceptionToErrorCode, GivesEachKindOfFailureItsCodeAndKeepsTheText) {
  const struct {
    const char* name;
    std::function<void()> work;
    int32_t code;
    const char* text;
  } rows[] = {
      {"success", [] {}, ovix::kSuccess, ""},
      {"bad_alloc", [] { throw std::bad_alloc(); }, ovix::kAllocationFailure, "std::bad_alloc"},
      {"bad_cast", [] { throw std::bad_cast(); }, ovix::kBadCast, "std::bad_cast"},
      {"invalid_argument", [] { throw std::invalid_argument("bad value"); }, ovix::kInvalidArgument,
       "bad value"},
      {"out_of_range", [] { throw std::out_of_range("index"); }, ovix::kLogicError, "index"},
      {"logic_error", [] { throw std::logic_error("not yet"); }, ovix::kLogicError, "not yet"},
      {"range_error", [] { throw std::range_error("too big"); }, ovix::kRuntimeError, "too big"},
      {"runtime_error", [] { throw std::runtime_error("failed"); }, ovix::kRuntimeError, "failed"},
      {"bad_function_call", [] { std::function<void()>()(); }, ovix::kOtherException,
       "bad_function_call"},
      {"int", [] { throw 42; }, ovix::kUnknownException, "Unknown exception"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ovix::exceptionToErrorCode(row.work), row.code);
    EXPECT_EQ(ovix::lastErrorMessage(), row.text);
  }
}

TEST(ExceptionToErrorCode, SuccessClearsTheLastFailure) {
  ovix::exceptionToErrorCode([] { throw std::runtime_error("failed"); });
  EXPECT_EQ(ovix::exceptionToErrorCode([] {}), ovix::kSuccess);
  EXPECT_EQ(ovix::lastErrorMessage(), "");
}

TEST(ErrorStorage, KeepsWarningsInOrderUntilTaken) {
  ovix::ErrorStorage::takeWarnings();
  ovix::ErrorStorage::addWarning("first");
  ovix::ErrorStorage::addWarning("second");
  EXPECT_EQ(ovix::ErrorStorage::getWarnings(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ovix::ErrorStorage::takeWarnings().size(), 2u);
  EXPECT_TRUE(ovix::ErrorStorage::getWarnings().empty());
}

TEST(ErrorStorage, ThreadsAddingWhileAnotherTakesLoseNothingAndKeepTheirOrder) {
  constexpr int kAdders = 2;
  constexpr int kEach = 2000;
  ovix::ErrorStorage::takeWarnings();
  std::atomic<int> finished{0};
  std::vector<std::thread> adders;
  for (int adder = 0; adder < kAdders; ++adder) {
    adders.emplace_back([adder, &finished] {
      for (int i = 0; i < kEach; ++i) {
        ovix::ErrorStorage::addWarning(std::to_string(adder) + " " + std::to_string(i));
      }
      // Counted after this thread's last add, so once the main loop reads 2 every warning is
      // stored, and the single take after the joins collects the rest.
      ++finished;
    });
  }
  std::vector<std::string> taken;
  while (finished < kAdders) {
    for (std::string& warning : ovix::ErrorStorage::takeWarnings()) taken.push_back(warning);
  }
  for (std::thread& adder : adders) adder.join();
  for (std::string& warning : ovix::ErrorStorage::takeWarnings()) taken.push_back(warning);

  ASSERT_EQ(taken.size(), static_cast<size_t>(kAdders * kEach));
  std::vector<int> next(kAdders, 0);
  for (const std::string& warning : taken) {
    // stoi stops at the space: "1 17" gives adder 1, and next[1] must be 17 by then. The order is
    // checked within one adder; the two may interleave freely.
    const int adder = std::stoi(warning);
    ASSERT_EQ(warning, std::to_string(adder) + " " + std::to_string(next[adder]));
    ++next[adder];
  }
}

}  // namespace
