/*
 * Loads, saves and looks up encoded protobuf messages by name. Entries stay as type name plus
 * bytes until fillMessage or createMessage parses them, so load accepts types that no library
 * defines and save writes them back unchanged. Lookups for reading go through entry, which throws
 * for a missing name and gives a failed load as the reason. load and save report through
 * zel::Error instead and leave file access to the serializer.
 */
#include "ovix/ProtobufBundle.h"

#include <google/protobuf/descriptor.h>

#include <stdexcept>

#include "ovix/Experiment.h"
#include "protobufbundle.pb.h"

namespace ovix {

// Only a reference is kept, so moduleManager must outlive the bundle.
ProtobufBundle::ProtobufBundle(ModuleManager& moduleManager) : moduleManager_(moduleManager) {}

ProtobufBundle::~ProtobufBundle() = default;

zel::Error ProtobufBundle::load(const ProtobufBundleFileSerializer& serializer) {
  // The old content goes first, so each failure return below leaves the bundle empty.
  entries_.clear();
  fileName_ = serializer.getFileName();
  const std::string quoted = "\"" + fileName_ + "\"";

  std::string bytes;
  const std::string reason = serializer.read(&bytes);
  if (!reason.empty()) {
    loadFailure_ = "Cannot read protobuf bundle " + quoted + ": " + reason;
    return zel::Error(kFileUnreadable, loadFailure_);
  }
  bundle::BundleFile file;
  std::string problem;
  // Bytes of some other protobuf message may parse here too, so the format text is checked as
  // well.
  if (!file.ParseFromString(bytes) || file.format() != kFormat) {
    problem = "not in the bundle encoding";
  } else if (file.version() != kVersion) {
    problem = "version " + std::to_string(file.version()) + " is not supported";
  }
  // Entries gather in a local map and are swapped in only when no problem was found.
  std::map<std::string, Entry> loaded;
  for (const bundle::Entry& item : file.entry()) {
    if (!problem.empty()) break;
    // emplace does not overwrite; its false result reveals a repeated name.
    if (!loaded.emplace(item.name(), Entry{item.typename_(), item.data()}).second) {
      problem = "data object \"" + item.name() + "\" appears twice";
    }
  }
  if (!problem.empty()) {
    loadFailure_ = quoted + " is not a protobuf bundle: " + problem;
    return zel::Error(kNotABundle, loadFailure_);
  }
  entries_.swap(loaded);
  loadFailure_.clear();
  return zel::Error();
}

zel::Error ProtobufBundle::save(const ProtobufBundleFileSerializer& serializer) const {
  bundle::BundleFile file;
  file.set_format(kFormat);
  file.set_version(kVersion);
  for (const auto& [name, stored] : entries_) {
    bundle::Entry* item = file.add_entry();
    item->set_name(name);
    item->set_typename_(stored.typeName);
    item->set_data(stored.data);
  }
  std::string bytes;
  // Encoding comes before write, which truncates the file on opening, so content that cannot be
  // encoded leaves the file untouched.
  std::string reason =
      file.SerializeToString(&bytes) ? serializer.write(bytes) : "the bundle is larger than 2 GiB";
  if (!reason.empty()) {
    return zel::Error(kFileNotWritten, "Cannot write protobuf bundle \"" +
                                           serializer.getFileName() + "\": " + reason);
  }
  return zel::Error();
}

void ProtobufBundle::setMessage(const std::string& name, const google::protobuf::Message& message) {
  // Encoding into a local entry keeps the one already stored under name if it fails.
  Entry stored{message.GetDescriptor()->full_name(), {}};
  if (!message.SerializeToString(&stored.data)) {
    throw std::runtime_error("Cannot store data object \"" + name + "\" in the " + describeFile() +
                             ": the message cannot be encoded");
  }
  entries_[name] = std::move(stored);
}

bool ProtobufBundle::hasDataObject(const std::string& name) const {
  return entries_.count(name) != 0;
}

std::vector<std::string> ProtobufBundle::getDataObjectNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& named : entries_) names.push_back(named.first);
  return names;
}

void ProtobufBundle::fillMessage(const std::string& name,
                                 google::protobuf::Message* message) const {
  const Entry& stored = entry(name);
  const std::string& wanted = message->GetDescriptor()->full_name();
  const std::string failure = "Cannot fill data object \"" + name + "\" from the " + describeFile();
  // Protobuf bytes carry no type name, so those of another type might parse without an error into
  // the wrong fields.
  if (stored.typeName != wanted) {
    throw std::runtime_error(failure + ": it holds a " + stored.typeName + ", not a " + wanted);
  }
  // Parsing goes into a second message of the same type, so a failure leaves the caller's
  // untouched; Swap then exchanges the contents.
  std::unique_ptr<google::protobuf::Message> parsed(message->New());
  if (!parsed->ParseFromString(stored.data)) {
    throw std::runtime_error(failure + ": its data does not parse as a " + wanted);
  }
  message->GetReflection()->Swap(message, parsed.get());
}

std::unique_ptr<google::protobuf::Message> ProtobufBundle::createMessage(
    const std::string& name) const {
  const Entry& stored = entry(name);
  std::unique_ptr<google::protobuf::Message> message =
      moduleManager_.createMessage(stored.typeName);
  if (!message) {
    throw std::runtime_error("Cannot read data object \"" + name + "\" from the " + describeFile() +
                             ": no loaded library defines " + stored.typeName);
  }
  // The type check passes here, since message was created from the stored type name; bytes that do
  // not parse still throw.
  fillMessage(name, message.get());
  return message;
}

const std::string& ProtobufBundle::getWorldModelDataObjectName() {
  return kWorldModelDataObjectName;
}

const ProtobufBundle::Entry& ProtobufBundle::entry(const std::string& name) const {
  const auto found = entries_.find(name);
  if (found != entries_.end()) return found->second;
  std::string message = "Cannot fill data object \"" + name + "\" from the " + describeFile();
  message += loadFailure_.empty() ? ": the bundle has no such data object" : ": " + loadFailure_;
  throw std::runtime_error(message);
}

std::string ProtobufBundle::describeFile() const {
  return fileName_.empty() ? "protobuf bundle" : "protobuf bundle \"" + fileName_ + "\"";
}

}  // namespace ovix
