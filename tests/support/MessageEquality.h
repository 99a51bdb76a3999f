#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>

namespace test_support {

// Fails the test with the differences when the two messages are not equal,
// field presence included.
inline void expectEqualMessages(const google::protobuf::Message& actual,
                                const google::protobuf::Message& expected) {
  std::string differences;
  google::protobuf::util::MessageDifferencer differencer;
  differencer.ReportDifferencesToString(&differences);
  EXPECT_TRUE(differencer.Compare(actual, expected)) << differences;
}

}  // namespace test_support
