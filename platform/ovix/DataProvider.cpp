/*
 * Reads and replaces sub-messages of named protobuf messages, and keeps their encodings so that
 * repeated reads need no serialization. Each access first checks the interface's permission and
 * finds the data object, then select() resolves the key and leaves the resulting steps in path_.
 * keptBytes(), keptIn() and replaced() take no path of their own: they work on path_, so they must
 * follow the select() of the same call, with no other selection between. Replacing a message ends
 * in replaced(), which brings the indexes and the kept bytes back in line with the new content.
 */
#include "ovix/DataProvider.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <stdexcept>
#include <utility>

namespace ovixio {

using google::protobuf::Message;

namespace {

std::string describe(const DataInterface& interface) {
  return "data interface '" + interface.getKey() + "' of '" + interface.getGroup() + "'";
}

// Serializing the same unchanged message object again gives the same bytes, so the encoding a
// publisher made of it must equal them.
[[maybe_unused]] bool isEncodingOf(const std::string& encoding, const Message& message) {
  std::string serialized;
  return message.SerializeToString(&serialized) && serialized == encoding;
}

// True when one path leads into the other (or they are equal).
bool leadsInto(const DataInterfaceKey::Path& first, const DataInterfaceKey::Path& second) {
  // Only the shared length is compared. With steps a, b and c, the path a/b leads into a/b/c,
  // while a/b and a/c differ at their second step and do not overlap.
  const std::size_t common = std::min(first.size(), second.size());
  return std::equal(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(common),
                    second.begin());
}

std::uint64_t nextSerial() {
  // Counting starts at 1, so the 0 of a fresh Found matches no provider. Atomic, since providers
  // may be constructed on several threads.
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

DataInterface::DataInterface(std::string group, DataInterfaceKey key, bool mayRead, bool mayWrite)
    : mayRead_(mayRead), mayWrite_(mayWrite), key_(std::move(key)), group_(std::move(group)) {}

DataProvider::DataProvider() : serial_(nextSerial()) {}
DataProvider::~DataProvider() = default;

void DataProvider::addDataObject(const std::string& name, std::unique_ptr<Message> message) {
  if (message == nullptr) throw std::runtime_error("Data object '" + name + "' has no message");
  if (objects_.count(name) != 0) {
    throw std::runtime_error("A data object named '" + name + "' already exists");
  }
  objects_[name].message = std::move(message);
}

bool DataProvider::hasDataObject(const std::string& name) const {
  return objects_.count(name) != 0;
}

const Message& DataProvider::getDataObject(const std::string& name) const {
  return *object(name).message;
}

Message& DataProvider::mutableDataObject(const std::string& name) {
  DataObject& target = object(name);
  // The caller may change anything through the reference, so all derived data goes. Raising the
  // generation makes the index positions that interfaces remember invalid; without it they would
  // point into the emptied vector. The spare may stay, as its content is not used before a parse
  // overwrites it.
  target.kept.clear();
  target.indexes.clear();
  ++target.indexGeneration;
  return *target.message;
}

DataInterface DataProvider::openInterface(const std::string& group, const std::string& key,
                                          bool mayRead, bool mayWrite) const {
  const DataObject& target = object(group);
  DataInterface opened(group, DataInterfaceKey(key, *target.message->GetDescriptor()), mayRead,
                       mayWrite);
  // Fills in the data object now, so the first access needs no lookup by name. The pointer stays
  // good because an unordered_map does not move its elements when it grows and no data object is
  // ever removed. The index generation stays 0, which no data object has, so the first selection
  // still searches for its index.
  opened.found_.provider = serial_;
  opened.found_.object = const_cast<DataObject*>(&target);
  return opened;
}

void DataProvider::read(const DataInterface& interface, std::string& bytes) {
  const std::string_view viewed = view(interface, bytes);
  // When view() serialized into `bytes`, the view already shows that buffer and there is nothing
  // to copy.
  if (viewed.data() != bytes.data()) bytes.assign(viewed);
}

std::string_view DataProvider::view(const DataInterface& interface, std::string& scratch) {
  DataObject& target = readableObject(interface);
  // Needed even when the bytes turn out to be kept: it sets the path they are looked up by, and
  // the key may choose another element than last time.
  const Message& selected = select(interface, target);
  if (const auto* kept = keptBytes(target)) return **kept;
  serialize(interface, selected, scratch);
  return scratch;
}

std::shared_ptr<const std::string> DataProvider::share(const DataInterface& interface) {
  DataObject& target = readableObject(interface);
  const Message& selected = select(interface, target);
  if (const auto* kept = keptBytes(target)) return *kept;
  auto bytes = std::make_shared<std::string>();
  serialize(interface, selected, *bytes);
  // Nothing else kept is stale: the message did not change.
  Kept& kept = keptIn(target);
  // One step means the list element or singular field itself; deeper messages go to `inner`. No
  // entry for this path can exist yet, since keptBytes() found none.
  if (path_.size() == 1) {
    kept.own = bytes;
  } else {
    kept.inner.push_back(KeptBytes{path_, bytes});
  }
  return bytes;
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
  // One spare serves the whole data object, so writes that alternate between message types
  // allocate a new one at each change of type.
  if (spare == nullptr || spare->GetDescriptor() != selected.GetDescriptor()) {
    spare.reset(selected.New());
  }
  // ParseFromString clears the spare first, so neither replaced content nor the remains of a
  // failed parse get into the result.
  if (!spare->ParseFromString(bytes)) {
    throw std::runtime_error("Bytes written through the " + describe(interface) +
                             " do not parse as " + selected.GetDescriptor()->full_name());
  }
  selected.GetReflection()->Swap(&selected, spare.get());
  // Later reads get these bytes exactly as written, even where serializing the message would
  // encode the same content differently.
  replaced(target, std::make_shared<const std::string>(bytes));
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
  // Has to run before the swap, after which `message` holds the replaced content.
  assert(isEncodingOf(*encoding, message));
  selected.GetReflection()->Swap(&selected, &message);
  replaced(target, std::move(encoding));
}

void DataProvider::replaced(DataObject& target, std::shared_ptr<const std::string> bytes) {
  // The replaced message lies inside one element of a list of the data object, or outside them
  // all: only that element may have another value now.
  const DataInterfaceKey::PathStep& first = path_.front();
  // A singular first step has index -1 and no index covers it. One list can have several indexes,
  // each by another condition path, and the replacement may have changed the value in any of them.
  if (first.index >= 0) {
    for (ElementIndex& index : target.indexes) {
      if (&index.getList() == first.field) index.update(*target.message, first.index);
    }
  }

  // Bytes kept for a message inside the replaced one, or around it, are stale now; they share
  // its first step.
  Kept& kept = keptIn(target);
  // The whole element or field was replaced, so everything kept inside it is stale.
  if (path_.size() == 1) {
    kept.own = std::move(bytes);
    kept.inner.clear();
    return;
  }
  kept.own.reset();
  std::vector<KeptBytes>& inner = kept.inner;
  // After replacing list[3]/a, the bytes of list[3] and of list[3]/a/b are dropped, while those of
  // list[3]/c stay valid. The entry for the path itself survives here so that the loop below can
  // refresh it in place.
  inner.erase(std::remove_if(inner.begin(), inner.end(),
                             [this](const KeptBytes& entry) {
                               return entry.path != path_ && leadsInto(entry.path, path_);
                             }),
              inner.end());
  for (KeptBytes& entry : inner) {
    if (entry.path == path_) {
      entry.bytes = std::move(bytes);
      return;
    }
  }
  inner.push_back(KeptBytes{path_, std::move(bytes)});
}

const std::shared_ptr<const std::string>* DataProvider::keptBytes(const DataObject& target) const {
  const DataInterfaceKey::PathStep& first = path_.front();
  const auto list = target.kept.find(first.field);
  // Looks up with find() rather than operator[], so that asking for bytes adds no entries.
  if (list == target.kept.end()) return nullptr;
  // A singular field's -1 becomes slot 0. This cannot clash with element 0 of a list, because a
  // field is either singular or repeated.
  const auto slot = static_cast<std::size_t>(std::max(first.index, 0));
  if (slot >= list->second.size()) return nullptr;
  const Kept& kept = list->second[slot];
  if (path_.size() == 1) return kept.own != nullptr ? &kept.own : nullptr;
  for (const KeptBytes& entry : kept.inner) {
    if (entry.path == path_) return &entry.bytes;
  }
  return nullptr;
}

DataProvider::Kept& DataProvider::keptIn(DataObject& target) const {
  const DataInterfaceKey::PathStep& first = path_.front();
  std::vector<Kept>& list = target.kept[first.field];
  const auto slot = static_cast<std::size_t>(std::max(first.index, 0));
  // Grows just far enough: the first bytes kept for element 7 make eight slots, the other new ones
  // empty. Growing may move the slots, so a reference returned earlier must not be used after
  // another call.
  if (slot >= list.size()) list.resize(slot + 1);
  return list[slot];
}

void DataProvider::serialize(const DataInterface& interface, const Message& selected,
                             std::string& bytes) {
  if (!selected.SerializeToString(&bytes)) {
    throw std::runtime_error("The message of the " + describe(interface) + " cannot be serialized");
  }
}

DataProvider::DataObject& DataProvider::readableObject(const DataInterface& interface) {
  if (!interface.mayRead()) {
    throw std::runtime_error("The " + describe(interface) + " does not allow reading");
  }
  return object(interface);
}

DataProvider::DataObject& DataProvider::writableObject(const DataInterface& interface) {
  if (!interface.mayWrite()) {
    throw std::runtime_error("The " + describe(interface) + " does not allow writing");
  }
  return object(interface);
}

DataProvider::DataObject& DataProvider::object(const DataInterface& interface) {
  DataInterface::Found& found = interface.found_;
  // Compares serial numbers, not addresses, because a new provider can be created where a
  // destroyed one was. The lookup comes before the reset, so a missing group throws with the
  // remembered values untouched. The reset also drops the index and element, which belong to the
  // other provider.
  if (found.provider != serial_) {
    DataObject& target = object(interface.getGroup());
    found = DataInterface::Found{};
    found.provider = serial_;
    found.object = &target;
  }
  return *static_cast<DataObject*>(found.object);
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
  const DataInterfaceKey& key = interface.key_;
  // An interface opened in one provider can be used in another, where the same name may stand for
  // a message of another type. The key's field descriptors would not fit that message.
  if (target.message->GetDescriptor() != &key.getRootType()) {
    throw std::runtime_error("The " + describe(interface) + " was opened for another data object");
  }
  const google::protobuf::FieldDescriptor* list = key.getFirstList();
  const ElementIndex* index =
      list != nullptr ? &indexOf(target, interface, *list, key.getFirstConditionPath()) : nullptr;
  // Passes the remembered element as a first guess and gets the one found back for next time.
  Message* selected = key.select(*target.message, path_, index, &interface.found_.element);
  if (selected == nullptr) {
    throw std::runtime_error("The " + describe(interface) + " selects nothing");
  }
  return *selected;
}

const ElementIndex& DataProvider::indexOf(DataObject& target, const DataInterface& interface,
                                          const google::protobuf::FieldDescriptor& list,
                                          const ElementIndex::FieldPath& path) {
  DataInterface::Found& found = interface.found_;
  // The position can be used unchecked: an interface's list and condition path are fixed, and
  // within one generation indexes are only appended. It is a position, not a pointer, because
  // appending may move the indexes.
  if (found.indexes == target.indexGeneration) return target.indexes[found.index];
  std::size_t at = 0;
  while (at < target.indexes.size() &&
         (&target.indexes[at].getList() != &list || target.indexes[at].getPath() != path)) {
    ++at;
  }
  // Interfaces with the same list and condition field share one index whatever value they look
  // for, as with "sensorResult:uniqueID=7" and "sensorResult:uniqueID=8".
  if (at == target.indexes.size()) target.indexes.emplace_back(*target.message, list, path);
  found.indexes = target.indexGeneration;
  found.index = at;
  return target.indexes[at];
}

}  // namespace ovixio
