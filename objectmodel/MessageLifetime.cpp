#include "objectmodel/MessageLifetime.h"

#include <mutex>
#include <unordered_map>

namespace ovix::pb_objects {

namespace {

using google::protobuf::Message;

// The lifetimes that wrappers still hold, by message address. An entry goes
// when its message is removed or its last wrapper is destroyed.
struct Registry {
  std::mutex mutex;
  std::unordered_map<const Message*, std::weak_ptr<MessageLifetime>> lifetimes;
};

Registry& registry() {
  // Never destroyed: wrappers held by static objects may outlive it.
  static Registry* const instance = new Registry;
  return *instance;
}

// Drops the entry of a lifetime whose last holder has gone, unless a newer
// lifetime has taken the address meanwhile.
void forget(const Message* message) {
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  const auto found = all.lifetimes.find(message);
  if (found != all.lifetimes.end() && found->second.expired()) all.lifetimes.erase(found);
}

}  // namespace

std::shared_ptr<const MessageLifetime> MessageLifetime::of(const Message* message) {
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  std::weak_ptr<MessageLifetime>& entry = all.lifetimes[message];
  if (std::shared_ptr<MessageLifetime> current = entry.lock()) return current;
  std::shared_ptr<MessageLifetime> created(new MessageLifetime,
                                           [message](MessageLifetime* finished) {
                                             delete finished;
                                             forget(message);
                                           });
  entry = created;
  return created;
}

void MessageLifetime::end(const Message* message) {
  // Released after the lock: if it is the last holder, its deleter locks too.
  std::shared_ptr<MessageLifetime> current;
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  const auto found = all.lifetimes.find(message);
  if (found == all.lifetimes.end()) return;
  current = found->second.lock();
  if (current) current->ended.store(true, std::memory_order_relaxed);
  all.lifetimes.erase(found);
}

}  // namespace ovix::pb_objects
