#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "objectmodel/Api.h"

namespace ovix {

// An experiment's data models: protobuf messages owned by name.
class OVIX_API DataModelSet {
 public:
  DataModelSet();
  ~DataModelSet();
  DataModelSet(const DataModelSet&) = delete;
  DataModelSet& operator=(const DataModelSet&) = delete;

  // Takes over model under name; throws std::invalid_argument when the name is
  // taken or model is null.
  void addDataModel(const std::string& name, std::unique_ptr<google::protobuf::Message> model);
  bool hasDataModel(const std::string& name) const;
  // Throws std::runtime_error when there is no data model of that name.
  const google::protobuf::Message& getDataModel(const std::string& name) const;
  // The model, to change in place. Its experiment then reads the model's ids and sensor names
  // anew each time it hands out an id or a name, for good, since the reference may be kept and
  // used at any time (see ExperimentIndex).
  google::protobuf::Message& getDataModel(const std::string& name);
  // The model, for code that reports each change of its elements to the experiment
  // (Experiment::reportChanged, reportRemoving), as the sensor objects do; it stays indexed.
  google::protobuf::Message& getReportedDataModel(const std::string& name);
  // Whether getDataModel has handed the model out for changes.
  bool isHandedOut(const std::string& name) const { return handedOut.count(name) != 0; }
  // Every data model, ordered by name; for reading.
  const std::map<std::string, std::unique_ptr<google::protobuf::Message>>& getAll() const {
    return models;
  }

 private:
  std::map<std::string, std::unique_ptr<google::protobuf::Message>> models;
  std::set<std::string> handedOut;
};

}  // namespace ovix
