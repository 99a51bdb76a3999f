#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/message.h>

#include "ovix/DataInterfaceKey.h"
#include "ovix/ElementIndex.h"

namespace ovixio {

// An opened data interface: a key into one data object and what it may do there.
// - mayRead: read() gives the selected message's serialized bytes;
// - mayWrite: write() replaces the selected message with parsed bytes, publish() with a message.
// Opened by DataProvider::openInterface, which has checked the key against the object's type.
class DataInterface {
 public:
  const std::string& getGroup() const { return group_; }
  const std::string& getKey() const { return key_.getText(); }
  bool mayRead() const { return mayRead_; }
  bool mayWrite() const { return mayWrite_; }

 private:
  friend class DataProvider;
  DataInterface(std::string group, DataInterfaceKey key, bool mayRead, bool mayWrite);

  // Where the last selection through the interface found its way, so that the next one in the
  // same provider looks at a few entries instead of searching: the data object, the index of its
  // list and the element. Each is checked before it is used.
  struct Found {
    std::uint64_t provider = 0;  // the provider's serial number; 0: nothing found yet
    void* object = nullptr;      // the provider's entry of the data object
    std::uint64_t indexes = 0;   // the generation of the object's indexes that `index` is of
    std::size_t index = 0;
    int element = -1;
  };

  // What a selection reads first, then the key in the interface itself rather than apart from
  // it: one line of the cache less for each unit's read.
  mutable Found found_;
  bool mayRead_;
  bool mayWrite_;
  DataInterfaceKey key_;
  std::string group_;
};

// The host's run-time data service: named data objects (protobuf messages, for example
// "ovix/lidarresultmodel" holding a pb::ScannerSensorResultModel) that IOs read and write through
// data interfaces (see DataInterfaceKey for the key grammar). A data object's name is the
// "group" of the interfaces into it. The provider hands out interface objects; the numbers an
// IO uses for them are the IO's own (ovixio::OvixIO numbers its interfaces from 0).
//
// Every failure is a std::runtime_error and leaves the data objects as they were: a group that
// does not exist, a key that does not fit the object or selects nothing, a read or write the
// interface does not allow, bytes that do not parse as the selected message's type, a published
// message of another type or without its encoding.
//
// The bytes last written or published through an interface are kept and handed out again by
// reads of the same sub-message, so that reading a step's result costs a copy, not a
// serialization; any other change of the object (a write or publish that overlaps,
// mutableDataObject) drops them. A write parses into a message the object keeps for that and
// swaps it in, so that writing a step's result reuses the memory of the result it replaces
// instead of building every sub-message anew. A publish, for a host that holds a result both
// parsed and encoded, swaps the message in and keeps the host's encoding, shared: it parses,
// copies and serializes nothing.
//
// A key whose first step chooses an element of a list of the data object finds it through an
// index of that list by the condition's field (see ElementIndex), made at the first selection
// that needs it, so that a sensor's entry in a list of a thousand costs what the first one costs
// however many interfaces write the list between two reads. A write or publish replaces a message
// inside one element, or outside every list, so the indexes only read that element again; after
// mutableDataObject they are made anew. Lists inside an element are walked.
//
// An interface remembers where its last selection in a provider went (the data object, the
// index, the element) and the next one checks that instead of searching, so that a step of a
// thousand units touches few entries of each unit's: what that saves are misses of the cache
// more than instructions. The answer is always that of a search. An interface is used from one
// thread at a time, like the provider.
// Changes through the reference mutableDataObject returns must be made before the next read or
// write; call it again for later changes.
class DataProvider {
 public:
  DataProvider();
  ~DataProvider();
  DataProvider(const DataProvider&) = delete;
  DataProvider& operator=(const DataProvider&) = delete;

  // Takes `message` as the data object `name`; a name can be given only once.
  void addDataObject(const std::string& name, std::unique_ptr<google::protobuf::Message> message);
  bool hasDataObject(const std::string& name) const;
  const google::protobuf::Message& getDataObject(const std::string& name) const;
  // For changes made directly on the message.
  google::protobuf::Message& mutableDataObject(const std::string& name);

  DataInterface openInterface(const std::string& group, const std::string& key, bool mayRead,
                              bool mayWrite) const;

  // Serialized bytes of the selected message, into `bytes` (its capacity is reused).
  void read(const DataInterface& interface, std::string& bytes);
  std::string read(const DataInterface& interface);
  // The same without a copy where the provider keeps the bytes: a view of them, valid until the
  // data object next changes; otherwise the bytes are serialized into `scratch` and viewed there.
  std::string_view view(const DataInterface& interface, std::string& scratch);
  // The same bytes, shared: they stay valid when the data object changes. Bytes the provider had
  // to serialize are kept for later reads, like those of a write.
  std::shared_ptr<const std::string> share(const DataInterface& interface);
  void write(const DataInterface& interface, const std::string& bytes);
  // Replaces the selected message by swapping `message`'s content in, which then holds the
  // replaced content, and keeps `encoding` as the bytes reads of it get. `message` must have the
  // selected message's type (std::runtime_error otherwise, like a null `encoding`, with nothing
  // changed). Precondition: `encoding` is `message`'s serialization, as the caller made it;
  // builds without NDEBUG check it, others trust it.
  void publish(const DataInterface& interface, google::protobuf::Message& message,
               std::shared_ptr<const std::string> encoding);

 private:
  struct KeptBytes {
    DataInterfaceKey::Path path;
    std::shared_ptr<const std::string> bytes;  // a write's own copy, or a publisher's encoding
  };
  // The bytes kept inside one element of a list of the data object, or inside one of its
  // singular fields: the element's own, and those of messages inside it.
  struct Kept {
    std::shared_ptr<const std::string> own;
    std::vector<KeptBytes> inner;
  };
  struct DataObject {
    std::unique_ptr<google::protobuf::Message> message;
    // By the field of their path's first step, then by its element (a singular field's: 0).
    std::unordered_map<const google::protobuf::FieldDescriptor*, std::vector<Kept>> kept;
    std::vector<ElementIndex> indexes;  // of the message's lists, made when first needed
    std::uint64_t indexGeneration = 1;  // counts the times `indexes` were dropped
    std::unique_ptr<google::protobuf::Message>
        spare;  // parsed into by writes; then the replaced content
  };

  DataObject& object(const std::string& name);
  const DataObject& object(const std::string& name) const;
  DataObject& object(const DataInterface& interface);
  DataObject& readableObject(const DataInterface& interface);  // of an interface that may read
  DataObject& writableObject(const DataInterface& interface);  // of an interface that may write
  static void serialize(const DataInterface& interface, const google::protobuf::Message& selected,
                        std::string& bytes);
  google::protobuf::Message& select(const DataInterface& interface, DataObject& target);
  // The index of `target`'s list `list` by `path`, made when there is none yet.
  static const ElementIndex& indexOf(DataObject& target, const DataInterface& interface,
                                     const google::protobuf::FieldDescriptor& list,
                                     const ElementIndex::FieldPath& path);
  // The bytes kept for the message that the last selection in `target` chose, or null.
  const std::shared_ptr<const std::string>* keptBytes(const DataObject& target) const;
  // The kept bytes of the element or field that the last selection in `target` entered first.
  Kept& keptIn(DataObject& target) const;
  // After the message of `target` that the last selection chose was replaced: its indexes
  // updated, and `bytes` kept for it in place of those of the messages around and inside it.
  void replaced(DataObject& target, std::shared_ptr<const std::string> bytes);

  std::uint64_t serial_;  // tells this provider from every other in the process
  std::unordered_map<std::string, DataObject> objects_;
  DataInterfaceKey::Path path_;  // reused by every selection
};

}  // namespace ovixio
