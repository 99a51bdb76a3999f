#pragma once

#include <google/protobuf/message.h>

#include <atomic>
#include <memory>

#include "objectmodel/Api.h"

namespace ovix::pb_objects {

// Tells apart the messages that live, one after the other, at one address. A
// wrapper takes the lifetime of its message when it is made; removing the
// message through the object model ends that lifetime for every wrapper over
// it, for good, whatever is later allocated at the same address. Safe to use
// from several threads.
class OVIX_API MessageLifetime {
 public:
  // The lifetime of the message now at `message`, shared by every wrapper made
  // over it until it is ended.
  static std::shared_ptr<const MessageLifetime> of(const google::protobuf::Message* message);
  // Ends the lifetime of the message at `message`; called before the message is
  // destroyed. A wrapper made afterwards over that address gets a new lifetime.
  static void end(const google::protobuf::Message* message);

  bool hasEnded() const { return ended.load(std::memory_order_relaxed); }

  MessageLifetime(const MessageLifetime&) = delete;
  MessageLifetime& operator=(const MessageLifetime&) = delete;

 private:
  MessageLifetime() = default;

  std::atomic<bool> ended{false};
};

}  // namespace ovix::pb_objects
