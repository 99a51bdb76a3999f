/*
 * Tests the counted handles that wrap objects, alone and in chains, and the object list they can
 * own. A handle starts with one reference and passes it on to its ancestors, so a parent's count
 * covers the handles below it. A root deletes its object when its count reaches zero, while a
 * handle with a parent leaves its object alone. Probes on the heap or the stack count their
 * destructions, which makes this ownership visible. Each handle made here is ended by releasing
 * it, not by delete.
 */
#include "objectmodel/RefCountPtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "objectmodel/ObjectList.h"
#include "objectmodel/ObjectReference.h"

namespace {

using ovix::pb_objects::IObject;
using ovix::pb_objects::ObjectList;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Counts its destructions and can be made invalid.
class Probe : public IObject {
 public:
  // The counter must outlive the probe, as the destructor writes to it; without one, nothing is
  // counted.
  explicit Probe(int* destroyedCount = nullptr) : destroyed(destroyedCount) {}
  ~Probe() override {
    if (destroyed) ++*destroyed;
  }
  bool isValid() const override { return valid; }
  bool valid = true;

 private:
  int* destroyed;
};

// Shares only the interface with Probe, so a cast from one to the other must fail.
class OtherProbe : public IObject {
 public:
  bool isValid() const override { return true; }
};

// A new handle with one reference for the test.
velorin_object_t* handle(IObject* object, ovix::IRefCountPtr* parent = nullptr) {
  return new velorin_object_t(object, parent);
}

TEST(RefCountPtr, RootHandleOwnsItsObjectAndStartsAtOne) {
  int destroyed = 0;
  auto* root = handle(new Probe(&destroyed));
  EXPECT_EQ(root->getRefCount(), 1);
  EXPECT_EQ(root->getParent(), nullptr);
  root->release(true);
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountPtr, ThreeLevelChainCountsEveryReferenceOnEveryAncestor) {
  int destroyed = 0;
  // These two live on the stack, which works only because handles with a parent do not delete
  // their objects.
  Probe childObject(&destroyed);
  Probe grandchildObject(&destroyed);
  auto* root = handle(new Probe(&destroyed));
  auto* child = handle(&childObject, root);
  auto* grandchild = handle(&grandchildObject, child);
  // The root counts itself, the child and the grandchild; the child counts itself and the
  // grandchild.
  EXPECT_EQ(root->getRefCount(), 3);
  EXPECT_EQ(child->getRefCount(), 2);
  EXPECT_EQ(grandchild->getRefCount(), 1);
  EXPECT_EQ(grandchild->getParent(), child);

  grandchild->addRef(true);
  EXPECT_EQ(root->getRefCount(), 4);
  EXPECT_EQ(child->getRefCount(), 3);
  EXPECT_EQ(grandchild->getRefCount(), 2);
  // With false the count changes on this handle alone, so the release that undoes it must pass
  // false as well, or the ancestors would end up one too low.
  grandchild->addRef(false);
  EXPECT_EQ(root->getRefCount(), 4);
  EXPECT_EQ(grandchild->getRefCount(), 3);
  grandchild->release(false);

  // The counts are now 4, 3 and 2 from the root down. Two releases take two from each, which
  // leaves 2, 1 and 0.
  grandchild->release(true);
  grandchild->release(true);  // reaches 0: destroyed, ancestors still lowered
  EXPECT_EQ(root->getRefCount(), 2);
  EXPECT_EQ(child->getRefCount(), 1);
  EXPECT_EQ(destroyed, 0) << "a handle below a parent never deletes its object";

  child->release(true);
  EXPECT_EQ(root->getRefCount(), 1);
  EXPECT_EQ(destroyed, 0);
  root->release(true);
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountPtr, ReleasingTheLastChildReferenceCanDestroyTheRoot) {
  int destroyed = 0;
  auto* root = handle(new Probe(&destroyed));
  Probe childObject;
  auto* child = handle(&childObject, root);
  // The root goes from 2 to 1 and lives on through its child. The child's release then takes both
  // to zero, so neither pointer may be used afterwards.
  root->release(false);  // the root's own reference; the child still holds one
  EXPECT_EQ(root->getRefCount(), 1);
  child->release(true);
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountPtr, GuardedAccessReportsWhyTheObjectCannotBeUsed) {
  // A handle may hold no object: it can still be described and released, and only access to the
  // object throws.
  auto* empty = handle(nullptr);
  EXPECT_EQ(empty->describeObject(), "nullptr");
  EXPECT_THAT([&] { empty->getObject(); },
              ThrowsMessage<std::runtime_error>(StrEq("Cannot get nullptr object")));
  empty->release(true);

  auto* probe = new Probe;
  auto* root = handle(probe);
  EXPECT_EQ(root->describeObject(), "'(anonymous namespace)::Probe'");
  EXPECT_EQ(&root->getObjectAs<Probe>(), probe);
  // The expected text holds demangled type names and the what() text of std::bad_cast, so it
  // depends on the compiler and standard library in use.
  EXPECT_THAT([&] { root->getObjectAs<OtherProbe>(); },
              ThrowsMessage<std::runtime_error>(
                  StrEq("Cannot get object of '(anonymous namespace)::Probe' as '(anonymous "
                        "namespace)::OtherProbe'. std::bad_cast")));
  // Validity is asked for at each access, so an object that turns invalid later is refused
  // although the handle gave it out before.
  probe->valid = false;
  EXPECT_THAT(
      [&] { root->getObject(); },
      ThrowsMessage<std::runtime_error>(
          StrEq("Cannot get object of '(anonymous namespace)::Probe'. Object is no longer valid")));
  EXPECT_EQ(root->getRefCount(), 1) << "failed access leaves the handle alone";
  root->release(true);
}

TEST(RefCountPtr, ToStringShowsTheObjectAddress) {
  Probe probe;
  // The empty root serves only as a parent, which keeps the child from deleting the probe on the
  // stack. The child goes first, as its release still lowers the count of the root.
  auto* root = handle(nullptr);
  auto* child = handle(&probe, root);
  std::ostringstream expected;
  expected << "[" << static_cast<const void*>(&probe) << "]";
  EXPECT_EQ(child->toString(), expected.str());
  child->release(true);
  root->release(true);
}

TEST(RequireArguments, RefuseNullPointers) {
  EXPECT_THROW(ovix::pb_objects::requireHandle(nullptr), std::invalid_argument);
  int* out = nullptr;
  EXPECT_THAT([&] { ovix::pb_objects::requireOut(out, "count"); },
              ThrowsMessage<std::invalid_argument>(StrEq("Output parameter count is nullptr")));
}

TEST(ObjectList, KeepsItemsInOrderAndDeletesThemWithItsHandle) {
  int destroyed = 0;
  std::vector<std::unique_ptr<Probe>> probes;
  for (int i = 0; i < 3; ++i) probes.push_back(std::make_unique<Probe>(&destroyed));
  // The addresses are noted before the move, because the vector's own pointers are null
  // afterwards.
  std::vector<const IObject*> order{probes[0].get(), probes[1].get(), probes[2].get()};

  auto* list = new ObjectList(std::move(probes));
  for (const auto& probe : probes) EXPECT_EQ(probe, nullptr) << "source entries are left empty";
  ASSERT_EQ(list->getItems().size(), 3u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(list->getItems()[i].get(), order[i]);

  // The new handle holds the only reference, so this one release deletes the list and, with it,
  // the three probes.
  handle(list)->release(true);
  EXPECT_EQ(destroyed, 3);
}

TEST(ObjectList, EmptyListIsValid) {
  ObjectList list(std::vector<std::unique_ptr<IObject>>{});
  EXPECT_TRUE(list.isValid());
  EXPECT_TRUE(list.getItems().empty());
}

}  // namespace
