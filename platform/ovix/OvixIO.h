#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "ovix/DataProvider.h"
#include "ovix/IOvixIO.h"
#include "ovix/OvixIOParameters.h"

namespace ovixio {

// Base of the IO objects of run-time units: name, sample time, data-provider group, and the
// data interfaces through which the IO reads and writes the host's data objects.
//
// Data interfaces are numbered per IO from 0, in the order of registration. An IO can register
// before it has a data provider; the interfaces are then checked against the provider's data
// objects when first used, otherwise at once.
class OvixIO : public IOvixIO {
 public:
  explicit OvixIO(const std::string& name);
  ~OvixIO() override;
  OvixIO(const OvixIO&) = delete;
  OvixIO& operator=(const OvixIO&) = delete;

  // Takes the group name (unless empty), then has the IO register its data interfaces in place
  // of those it had: each initialisation numbers them from 0 again.
  void initializeRuntime(const OvixIOParameters& parameters,
                         const std::string& dataProviderGroupName) override;
  // The name of the object's own class, without namespaces ("LidarSensorOutput").
  std::string getClassName() const override;
  // The IO's name; its creator makes it unique (a sensor's unique name).
  std::string getUniqueName() const override;
  void setSampleTime(double sampleTime) override;
  OvixIO& getDecoratedObject() override;
  // The group is a label of the host's: the IO stores it and hands it back.
  std::string getDataProviderGroupName() const override;
  void setDataProviderGroupName(std::string name) override;

  // Registers the IO's data interfaces from the unit's parameters.
  virtual void registerDataInterfaces(const OvixIOParameters& parameters) = 0;

  const std::string& getName() const;
  double getSampleTime() const;

  // The host's data provider; not owned, must outlive its use here. Null removes it.
  void setDataProvider(DataProvider* provider);
  DataProvider* getDataProvider() const;

  // Registers a data interface into data object `group`; its number lands in `*index`.
  // `mayRead` / `mayWrite` allow readFromDataInterface / writeToDataInterface through it.
  // Throws std::invalid_argument for a null index and, with a data provider set, the provider's
  // std::runtime_error for a group or key that does not fit; nothing is registered then.
  void registerDataInterface(const std::string& group, const std::string& key, bool mayRead,
                             bool mayWrite, int* index);
  std::size_t getDataInterfaceCount() const;

  // `format` with the decimal `value` in place of every "%d".
  static std::string replaceValueInString(const std::string& format, int value);

  // Serialized bytes of the message the interface selects. Throws std::out_of_range for an
  // unknown index and std::runtime_error without a data provider or when the provider refuses.
  std::string readFromDataInterface(int index);
  // The same into `bytes`, reusing its capacity.
  void readFromDataInterface(int index, std::string& bytes);
  // The same bytes, shared: they stay valid when the data object changes.
  std::shared_ptr<const std::string> readSharedFromDataInterface(int index);
  // Replaces the selected message with `bytes`; failures as for reading.
  void writeToDataInterface(int index, const std::string& bytes);

 protected:
  // std::runtime_error "Data-provider not set" when the IO has no data provider yet.
  void requireDataProvider() const;
  // Reads through interface `index` into `message`. Bytes that do not parse leave `message`
  // cleared and raise std::runtime_error naming the interface.
  void readMessage(int index, google::protobuf::Message& message);
  // The parse of readMessage, of `bytes` read through interface `index`.
  void parseMessage(int index, std::string_view bytes, google::protobuf::Message& message);
  // Whether `bytes` parse into `message`, which is cleared first, and again when they do not.
  static bool parse(std::string_view bytes, google::protobuf::Message& message);
  void writeMessage(int index, const google::protobuf::Message& message);

 private:
  struct Registration {
    std::string group;
    std::string key;
    bool mayRead;
    bool mayWrite;
    std::optional<DataInterface> opened;
  };
  Registration& registration(int index);
  DataInterface& openedInterface(int index);

  std::string name_;
  double sampleTime_ = 0.0;
  std::string dataProviderGroupName_;
  DataProvider* dataProvider_ = nullptr;
  std::vector<Registration> registrations_;
  std::string readBuffer_;  // reused by readMessage when the provider must serialize
};

}  // namespace ovixio
