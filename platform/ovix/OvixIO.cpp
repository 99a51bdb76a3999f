/*
 * Keeps a numbered list of data interfaces and moves serialized bytes or protobuf messages between
 * them and the host's data provider. Each read or write goes through openedInterface, which checks
 * the index, then the provider, and opens the interface if that has not happened yet. Registration
 * opens at once when a provider is set, so the provider may come before or after
 * initializeRuntime. Opened handles belong to the current provider and are dropped when
 * setDataProvider is called. Message access adds parsing or serialization on top.
 */
#include "ovix/OvixIO.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace ovixio {

OvixIO::OvixIO(const std::string& name) : name_(name) {}

OvixIO::~OvixIO() = default;

void OvixIO::initializeRuntime(const OvixIOParameters& parameters,
                               const std::string& dataProviderGroupName) {
  if (!dataProviderGroupName.empty()) dataProviderGroupName_ = dataProviderGroupName;
  // A unit started again registers again: its interfaces replace the earlier ones.
  registrations_.clear();
  registerDataInterfaces(parameters);
}

std::string OvixIO::getClassName() const {
  // typeid of the dereferenced object gives the derived class, not OvixIO.
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  // In "ovixio::LidarSensorOutput" the last "::" is at 6, so the class name starts at 8.
  const std::string::size_type scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

std::string OvixIO::getUniqueName() const { return name_; }

void OvixIO::setSampleTime(double sampleTime) { sampleTime_ = sampleTime; }

OvixIO& OvixIO::getDecoratedObject() { return *this; }

std::string OvixIO::getDataProviderGroupName() const { return dataProviderGroupName_; }

void OvixIO::setDataProviderGroupName(std::string name) {
  dataProviderGroupName_ = std::move(name);
}

const std::string& OvixIO::getName() const { return name_; }

double OvixIO::getSampleTime() const { return sampleTime_; }

void OvixIO::setDataProvider(DataProvider* provider) {
  dataProvider_ = provider;
  // Handles from the previous provider must not reach the new one. The indexes stay valid, and
  // openedInterface opens each entry again on its next use.
  for (Registration& entry : registrations_) entry.opened.reset();
}

DataProvider* OvixIO::getDataProvider() const { return dataProvider_; }

void OvixIO::registerDataInterface(const std::string& group, const std::string& key, bool mayRead,
                                   bool mayWrite, int* index) {
  if (index == nullptr) {
    throw std::invalid_argument("registerDataInterface: no place for the index given");
  }
  Registration entry{group, key, mayRead, mayWrite, std::nullopt};
  // Opening comes before push_back, so an exception from the provider leaves the list and *index
  // as they were.
  if (dataProvider_ != nullptr) {
    entry.opened = dataProvider_->openInterface(group, key, mayRead, mayWrite);
  }
  registrations_.push_back(std::move(entry));
  *index = static_cast<int>(registrations_.size() - 1);
}

std::size_t OvixIO::getDataInterfaceCount() const { return registrations_.size(); }

std::string OvixIO::replaceValueInString(const std::string& format, int value) {
  static const std::string placeholder = "%d";
  const std::string number = std::to_string(value);
  std::string text;
  std::string::size_type begin = 0;
  // The search goes on behind the placeholder in format, so inserted digits are not scanned again:
  // "a%d/b%d" with 7 gives "a7/b7".
  for (auto found = format.find(placeholder); found != std::string::npos;
       found = format.find(placeholder, begin)) {
    text.append(format, begin, found - begin).append(number);
    begin = found + placeholder.size();
  }
  return text.append(format, begin, std::string::npos);
}

std::string OvixIO::readFromDataInterface(int index) {
  std::string bytes;
  readFromDataInterface(index, bytes);
  return bytes;
}

void OvixIO::readFromDataInterface(int index, std::string& bytes) {
  DataInterface& interface = openedInterface(index);
  dataProvider_->read(interface, bytes);
}

std::shared_ptr<const std::string> OvixIO::readSharedFromDataInterface(int index) {
  return dataProvider_->share(openedInterface(index));
}

void OvixIO::writeToDataInterface(int index, const std::string& bytes) {
  DataInterface& interface = openedInterface(index);
  dataProvider_->write(interface, bytes);
}

void OvixIO::requireDataProvider() const {
  if (dataProvider_ == nullptr) throw std::runtime_error("Data-provider not set");
}

void OvixIO::readMessage(int index, google::protobuf::Message& message) {
  // Checked ahead of the index, so without a provider the error is the same for every index.
  requireDataProvider();
  // The view may lie in readBuffer_, which the next readMessage reuses, so it is parsed at once.
  parseMessage(index, dataProvider_->view(openedInterface(index), readBuffer_), message);
}

void OvixIO::parseMessage(int index, std::string_view bytes, google::protobuf::Message& message) {
  if (!parse(bytes, message)) {
    const Registration& entry = registration(index);
    throw std::runtime_error("Data interface '" + entry.key + "' of '" + entry.group +
                             "' gave bytes that do not parse as " +
                             message.GetDescriptor()->full_name());
  }
}

bool OvixIO::parse(std::string_view bytes, google::protobuf::Message& message) {
  // ParseFromArray takes an int length; a larger size must be refused before the cast.
  const bool parsed = bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
                      message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
  if (!parsed) message.Clear();
  return parsed;
}

void OvixIO::writeMessage(int index, const google::protobuf::Message& message) {
  requireDataProvider();
  writeToDataInterface(index, message.SerializeAsString());
}

OvixIO::Registration& OvixIO::registration(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= registrations_.size()) {
    throw std::out_of_range("IO '" + name_ + "' has no data interface " + std::to_string(index));
  }
  return registrations_[static_cast<std::size_t>(index)];
}

// The reference points into registrations_ and holds only until the list changes or the provider
// is set again.
DataInterface& OvixIO::openedInterface(int index) {
  Registration& entry = registration(index);
  if (dataProvider_ == nullptr) {
    throw std::runtime_error("IO '" + name_ + "' has no data provider");
  }
  // Empty after registration without a provider or after a provider change. If openInterface
  // throws, it stays empty and the next use tries again.
  if (!entry.opened) {
    entry.opened =
        dataProvider_->openInterface(entry.group, entry.key, entry.mayRead, entry.mayWrite);
  }
  return *entry.opened;
}

}  // namespace ovixio
