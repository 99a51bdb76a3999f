#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "zel/HostName.h"

namespace test_support {

// While it lives, zel::getHostName asks this instead of the system, so that a
// test does not depend on the name of the machine it runs on.
class FakeHostName {
 public:
  enum class Answer {
    kLikeGlibc,   // ENAMETOOLONG when the name and its terminating 0 do not fit
    kTruncating,  // the name cut to the buffer, without a 0, and success
    kFailing,     // -1 with EPERM
  };

  explicit FakeHostName(std::string name, Answer answer = Answer::kLikeGlibc) {
    state() = {std::move(name), answer};
    previous_ = zel::setHostNameQuery(&query);
  }
  ~FakeHostName() { zel::setHostNameQuery(previous_); }
  FakeHostName(const FakeHostName&) = delete;
  FakeHostName& operator=(const FakeHostName&) = delete;

 private:
  struct State {
    std::string name;
    Answer answer = Answer::kLikeGlibc;
  };
  static State& state() {
    static State current;
    return current;
  }

  static int query(char* buffer, std::size_t length) {
    const State& current = state();
    if (current.answer == Answer::kFailing) {
      errno = EPERM;
      return -1;
    }
    if (current.name.size() + 1 <= length) {
      std::memcpy(buffer, current.name.c_str(), current.name.size() + 1);
      return 0;
    }
    if (current.answer == Answer::kTruncating) {
      std::memcpy(buffer, current.name.data(), length);
      return 0;
    }
    errno = ENAMETOOLONG;
    return -1;
  }

  zel::HostNameQuery previous_;
};

}  // namespace test_support
