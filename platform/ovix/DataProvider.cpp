#include "ovix/DataProvider.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <stdexcept>
#include <utility>

namespace ovixio {

using google::protobuf::Message;

namespace {

// A stamp no data object of the process has had before.
std::uint64_t newStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string describe(const DataInterface& interface) {
  return "data interface '" + interface.getKey() + "' of '" + interface.getGroup() + "'";
}

// Serializing the same unchanged message object again gives the same bytes, so the encoding a
// publisher made of it must equal them.
[[maybe_unused]] bool isEncodingOf(const std::string& encoding, const Message& message) {
  std::string serialized;
  return message.SerializeToString(&serialized) && serialized == encoding;
}

}  // namespace

DataInterface::DataInterface(std::string group, std::shared_ptr<const DataInterfaceKey> key,
                             bool mayRead, bool mayWrite)
    : group_(std::move(group)), key_(std::move(key)), mayRead_(mayRead), mayWrite_(mayWrite) {}

DataProvider::DataProvider() = default;
DataProvider::~DataProvider() = default;

void DataProvider::addDataObject(const std::string& name, std::unique_ptr<Message> message) {
  if (message == nullptr) throw std::runtime_error("Data object '" + name + "' has no message");
  if (objects_.count(name) != 0) {
    throw std::runtime_error("A data object named '" + name + "' already exists");
  }
  DataObject& added = objects_[name];
  added.message = std::move(message);
  added.stamp = newStamp();
}

bool DataProvider::hasDataObject(const std::string& name) const {
  return objects_.count(name) != 0;
}

const Message& DataProvider::getDataObject(const std::string& name) const {
  return *object(name).message;
}

Message& DataProvider::mutableDataObject(const std::string& name) {
  DataObject& target = object(name);
  target.kept.clear();
  target.stamp = newStamp();
  return *target.message;
}

DataInterface DataProvider::openInterface(const std::string& group, const std::string& key,
                                          bool mayRead, bool mayWrite) const {
  const Message& message = *object(group).message;
  auto parsed = std::make_shared<const DataInterfaceKey>(key, *message.GetDescriptor());
  return DataInterface(group, std::move(parsed), mayRead, mayWrite);
}

void DataProvider::read(const DataInterface& interface, std::string& bytes) {
  const std::string_view viewed = view(interface, bytes);
  if (viewed.data() != bytes.data()) bytes.assign(viewed);
}

std::string_view DataProvider::view(const DataInterface& interface, std::string& scratch) {
  if (!interface.mayRead()) {
    throw std::runtime_error("The " + describe(interface) + " does not allow reading");
  }
  DataObject& target = object(interface.getGroup());
  const Message& selected = select(interface, target);
  for (const KeptBytes& kept : target.kept) {
    if (kept.path == path_) return *kept.bytes;
  }
  if (!selected.SerializeToString(&scratch)) {
    throw std::runtime_error("The message of the " + describe(interface) + " cannot be serialized");
  }
  return scratch;
}

std::string DataProvider::read(const DataInterface& interface) {
  std::string bytes;
  read(interface, bytes);
  return bytes;
}

void DataProvider::write(const DataInterface& interface, const std::string& bytes) {
  DataObject& target = writableObject(interface);
  Message& selected = select(interface, target);
  // Parsed aside, so that bytes that do not parse change nothing; the spare then takes the
  // replaced content, whose memory the next write's parse reuses.
  std::unique_ptr<Message>& spare = target.spare;
  if (spare == nullptr || spare->GetDescriptor() != selected.GetDescriptor()) {
    spare.reset(selected.New());
  }
  if (!spare->ParseFromString(bytes)) {
    throw std::runtime_error("Bytes written through the " + describe(interface) +
                             " do not parse as " + selected.GetDescriptor()->full_name());
  }
  selected.GetReflection()->Swap(&selected, spare.get());
  replaced(interface, target, std::make_shared<const std::string>(bytes));
}

void DataProvider::publish(const DataInterface& interface, Message& message,
                           std::shared_ptr<const std::string> encoding) {
  DataObject& target = writableObject(interface);
  Message& selected = select(interface, target);
  if (message.GetDescriptor() != selected.GetDescriptor()) {
    throw std::runtime_error("A " + message.GetDescriptor()->full_name() +
                             " published through the " + describe(interface) + " is not a " +
                             selected.GetDescriptor()->full_name());
  }
  if (encoding == nullptr) {
    throw std::runtime_error("A message published through the " + describe(interface) +
                             " has no encoding");
  }
  assert(isEncodingOf(*encoding, message));
  selected.GetReflection()->Swap(&selected, &message);
  replaced(interface, target, std::move(encoding));
}

void DataProvider::replaced(const DataInterface& interface, DataObject& target,
                            std::shared_ptr<const std::string> bytes) {
  // Only the selected message changed, so this interface's selection stays valid.
  target.stamp = newStamp();
  interface.selection_.stamp = target.stamp;

  // Bytes kept for this sub-message, or for one inside or around it, are stale now.
  auto& kept = target.kept;
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [this](const KeptBytes& entry) {
                              return !(entry.path == path_) &&
                                     DataInterfaceKey::overlaps(entry.path, path_);
                            }),
             kept.end());
  for (KeptBytes& entry : kept) {
    if (entry.path == path_) {
      entry.bytes = std::move(bytes);
      return;
    }
  }
  kept.push_back(KeptBytes{path_, std::move(bytes)});
}

DataProvider::DataObject& DataProvider::writableObject(const DataInterface& interface) {
  if (!interface.mayWrite()) {
    throw std::runtime_error("The " + describe(interface) + " does not allow writing");
  }
  return object(interface.getGroup());
}

DataProvider::DataObject& DataProvider::object(const std::string& name) {
  return const_cast<DataObject&>(std::as_const(*this).object(name));
}

const DataProvider::DataObject& DataProvider::object(const std::string& name) const {
  const auto found = objects_.find(name);
  if (found == objects_.end()) throw std::runtime_error("No data object named '" + name + "'");
  return found->second;
}

Message& DataProvider::select(const DataInterface& interface, DataObject& target) {
  if (target.message->GetDescriptor() != &interface.key_->getRootType()) {
    throw std::runtime_error("The " + describe(interface) + " was opened for another data object");
  }
  DataInterface::Selection& last = interface.selection_;
  Message* selected = interface.key_->select(*target.message, path_,
                                             last.stamp == target.stamp ? &last.path : nullptr);
  if (selected == nullptr) {
    last.stamp = 0;
    throw std::runtime_error("The " + describe(interface) + " selects nothing");
  }
  last.stamp = target.stamp;
  last.path = path_;
  return *selected;
}

}  // namespace ovixio
