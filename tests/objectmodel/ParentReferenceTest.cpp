/*
 * Tests how a message finds and leaves its parent, first through the parent references alone and
 * then through the wrappers that hold them. A repeated-field reference pairs the model with its
 * list of lidars and can look a child up by address and remove it; a reference to a singular
 * parent only gives the parent back. Wrappers share one reference and point at the message inside
 * the model, so a removal through a wrapper changes the model itself.
 */
#include "objectmodel/ParentReference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "lidar.pb.h"
#include "objectmodel/TObjectMessageBase.h"

namespace {

using ovix::pb_objects::MessageParentReference;
using ovix::pb_objects::RepeatedFieldParentReference;
using ovix::pb_objects::TObjectMessageBase;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using LidarReference = RepeatedFieldParentReference<pb::LidarSensor>;

// A lidar model with lidars named "a", "b", "c".
class ParentReferenceTest : public ::testing::Test {
 protected:
  ParentReferenceTest() {
    for (const char* name : {"a", "b", "c"}) {
      model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_name(name);
    }
  }

  // The reference gets plain pointers to the fixture's model and its list, so it must not be used
  // after the test's fixture is gone.
  std::shared_ptr<LidarReference> reference() {
    return std::make_shared<LidarReference>(&model, model.mutable_sensor());
  }

  static const std::string& nameOf(const pb::LidarSensor& lidar) {
    return lidar.scannersensor().sensorbase().name();
  }

  pb::LidarModel model;
};

TEST_F(ParentReferenceTest, LastElementIsAChildUntilRemoved) {
  auto parent = reference();
  const pb::LidarSensor* last = &model.sensor(2);
  EXPECT_EQ(parent->getParentMessage(), &model);
  EXPECT_TRUE(parent->hasChild(last));
  // The removal deletes the message, and from here on the pointer may be compared but not
  // followed.
  parent->removeChild(last);
  EXPECT_FALSE(parent->hasChild(last)) << "asked about a deleted message by address only";
  EXPECT_EQ(model.sensor_size(), 2);
}

TEST_F(ParentReferenceTest, RemovingTheMiddleKeepsTheOthersInOrder) {
  reference()->removeChild(&model.sensor(1));
  ASSERT_EQ(model.sensor_size(), 2);
  EXPECT_EQ(nameOf(model.sensor(0)), "a");
  // The lidar "c" moves from index 2 to 1, so an index kept from before a removal may name another
  // lidar.
  EXPECT_EQ(nameOf(model.sensor(1)), "c");
}

TEST_F(ParentReferenceTest, RemovingAMessageOfAnotherModelFails) {
  pb::LidarModel other;
  const pb::LidarSensor* stranger = other.add_sensor();
  auto parent = reference();
  EXPECT_FALSE(parent->hasChild(stranger));
  EXPECT_THAT([&] { parent->removeChild(stranger); },
              ThrowsMessage<std::runtime_error>(
                  StrEq("The message cannot be found in its parent repeated field.")));
  // The throw comes before any change: both models keep their lidars.
  EXPECT_EQ(model.sensor_size(), 3);
  EXPECT_EQ(other.sensor_size(), 1);
}

TEST_F(ParentReferenceTest, SingularParentSupportsNeitherMembershipNorRemoval) {
  // The sensor base is one field of its message and not an element of a list. Both calls throw
  // logic_error instead of returning an answer that a caller could take for "no child".
  pb::SensorBase* base = model.mutable_sensor(0)->mutable_scannersensor()->mutable_sensorbase();
  MessageParentReference parent(base);
  EXPECT_EQ(parent.getParentMessage(), base);
  EXPECT_THAT([&] { parent.hasChild(base->mutable_relativepose()); },
              ThrowsMessage<std::logic_error>(
                  StrEq("MessageParentReference::hasChild not implemented yet")));
  EXPECT_THAT([&] { parent.removeChild(base->mutable_relativepose()); },
              ThrowsMessage<std::logic_error>(
                  StrEq("MessageParentReference::removeChild not implemented yet")));
}

TEST_F(ParentReferenceTest, WrapperCopiesShareTheParentReferenceAndTheMessage) {
  auto parent = reference();
  auto original =
      std::make_unique<TObjectMessageBase<pb::LidarSensor>>(model.mutable_sensor(1), parent);
  // One count is the local variable and one the wrapper's; the copy below adds the third.
  EXPECT_EQ(parent.use_count(), 2);
  TObjectMessageBase<pb::LidarSensor> copy(*original);
  EXPECT_EQ(parent.use_count(), 3);
  // The same address shows that copying a wrapper does not copy the lidar.
  EXPECT_EQ(&copy.getTypedMessage(), &model.sensor(1));
  EXPECT_TRUE(copy.isEqual(*original));

  original.reset();
  EXPECT_EQ(parent.use_count(), 2);
  EXPECT_TRUE(copy.isValid());

  TObjectMessageBase<pb::LidarSensor> neighbour(model.mutable_sensor(0), parent);
  EXPECT_FALSE(copy.isEqual(neighbour)) << "another lidar of the same model";

  // This deletes lidar "b" from the model. The neighbour shares the parent reference but stays
  // valid, so validity belongs to the message and not to the reference.
  copy.removeMessage();
  EXPECT_FALSE(copy.isValid());
  EXPECT_TRUE(neighbour.isValid());
  EXPECT_EQ(model.sensor_size(), 2);
}

}  // namespace
