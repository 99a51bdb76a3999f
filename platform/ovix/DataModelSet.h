#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <memory>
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
  google::protobuf::Message& getDataModel(const std::string& name);
  // Every data model, ordered by name.
  const std::map<std::string, std::unique_ptr<google::protobuf::Message>>& getAll() const {
    return models;
  }

 private:
  std::map<std::string, std::unique_ptr<google::protobuf::Message>> models;
};

}  // namespace ovix
