/*
 * Keeps protobuf messages by name, throws from lookups of an unknown name, and remembers which
 * messages were given out for changes that nobody reports.
 */
#include "ovix/DataModelSet.h"

#include <stdexcept>

namespace ovix {

DataModelSet::DataModelSet() = default;
DataModelSet::~DataModelSet() = default;

void DataModelSet::addDataModel(const std::string& name,
                                std::unique_ptr<google::protobuf::Message> model) {
  if (!model) throw std::invalid_argument("Data model '" + name + "' is nullptr");
  // With a taken name the model already held stays as it is, and the one passed in is destroyed.
  if (!models.emplace(name, std::move(model)).second) {
    throw std::invalid_argument("Data model '" + name + "' already exists");
  }
}

bool DataModelSet::hasDataModel(const std::string& name) const { return models.count(name) != 0; }

const google::protobuf::Message& DataModelSet::getDataModel(const std::string& name) const {
  const auto found = models.find(name);
  if (found == models.end()) throw std::runtime_error("No data model named '" + name + "'");
  return *found->second;
}

google::protobuf::Message& DataModelSet::getDataModel(const std::string& name) {
  google::protobuf::Message& model = getReportedDataModel(name);
  // Marked only after the lookup, so an unknown name, which throws above, is not recorded. Nothing
  // here takes a mark back.
  handedOut.insert(name);
  return model;
}

google::protobuf::Message& DataModelSet::getReportedDataModel(const std::string& name) {
  return const_cast<google::protobuf::Message&>(std::as_const(*this).getDataModel(name));
}

}  // namespace ovix
