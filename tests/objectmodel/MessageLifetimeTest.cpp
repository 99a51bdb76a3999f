#include "objectmodel/MessageLifetime.h"

#include <gtest/gtest.h>

#include <memory>

#include "lidar.pb.h"

namespace {

using ovix::pb_objects::MessageLifetime;

TEST(MessageLifetime, ARemovedLidarsLastWrapperLeavesTheNewerLidarAtItsAddressAlone) {
  // One message object stands for each lidar that lives at its address in turn.
  pb::LidarSensor address;
  std::shared_ptr<const MessageLifetime> removed = MessageLifetime::of(&address);
  EXPECT_EQ(MessageLifetime::of(&address), removed) << "wrappers of one lidar share it";
  MessageLifetime::end(&address);
  EXPECT_TRUE(removed->hasEnded());

  const std::shared_ptr<const MessageLifetime> newer = MessageLifetime::of(&address);
  EXPECT_NE(newer, removed);
  EXPECT_FALSE(newer->hasEnded());
  // The removed lidar's last wrapper goes only now, after the newer lidar took the address.
  removed.reset();
  EXPECT_EQ(MessageLifetime::of(&address), newer) << "a later wrapper must share the newer one";
  MessageLifetime::end(&address);
  EXPECT_TRUE(newer->hasEnded()) << "removing the newer lidar must reach its wrappers";
}

}  // namespace
