/*
 * Tests that a pose is a handle on a protobuf message: copies write into the same message and
 * share the parent reference, while equality compares the values of position and orientation.
 */
#include "ovix/Pose.h"

#include <gtest/gtest.h>

#include <memory>

#include "sensorcommon.pb.h"

namespace {

using ovix::pb_objects::MessageParentReference;
using ovix::pb_objects::Pose;

TEST(Pose, CopiesWriteIntoTheSamePose) {
  pb::SensorBase base;
  // The pose writes straight into base, so base must outlive it.
  Pose original(base.mutable_relativepose(), std::make_shared<MessageParentReference>(&base));
  Pose copy(original);
  copy.position().set(1, 2, 3);
  copy.orientation().set(0.1, 0.2, 0.3);
  EXPECT_EQ(base.relativepose().position().z(), 3);
  EXPECT_EQ(base.relativepose().orientation().yaw(), 0.3);
  EXPECT_EQ(original.position().x(), 1);
  EXPECT_EQ(original.orientation().pitch(), 0.2);
  EXPECT_EQ(original.getParentReference(), copy.getParentReference());
}

TEST(Pose, EqualWhenPositionAndOrientationAgree) {
  pb::SensorBase first;
  pb::SensorBase second;
  Pose a(first.mutable_relativepose(), std::make_shared<MessageParentReference>(&first));
  Pose b(second.mutable_relativepose(), std::make_shared<MessageParentReference>(&second));
  a.position().set(1, 0, 0);
  EXPECT_FALSE(a.isEqual(b));
  b.position().set(1, 0, 0);
  EXPECT_TRUE(a.isEqual(b));
  b.orientation().set(0, 0, 1);
  EXPECT_FALSE(a.isEqual(b));
  // Comparing with another kind of object gives false and no error, even though the position is
  // the pose's own.
  EXPECT_FALSE(a.isEqual(a.position())) << "a position is not a pose";
}

}  // namespace
