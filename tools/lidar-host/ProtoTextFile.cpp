#include "ProtoTextFile.h"

#include <google/protobuf/io/tokenizer.h>

#include <stdexcept>

#include "ovix/FileReading.h"

namespace lidarhost {
namespace {

// Keeps the first error; the parser stops at it.
class FirstError : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int line, int column, const std::string& message) override {
    if (!found) {
      found = true;
      text = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
    }
  }
  void AddWarning(int, int, const std::string&) override {}

  bool found = false;
  std::string text;
};

}  // namespace

ProtoTextFile::ProtoTextFile(const std::string& path, google::protobuf::Message* message)
    : path_(path) {
  std::string bytes;
  const std::string reason = ovix::readRegularFile(path, &bytes);
  if (!reason.empty()) throw std::runtime_error(path + ": " + reason);
  FirstError errors;
  google::protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  parser.WriteLocationsTo(&tree_);
  if (!parser.ParseFromString(bytes, message)) {
    throw std::runtime_error(path + ":" + (errors.found ? errors.text : "1:1: not readable"));
  }
}

std::string ProtoTextFile::where(const google::protobuf::TextFormat::ParseInfoTree* tree,
                                 const google::protobuf::FieldDescriptor* field, int index) const {
  const google::protobuf::TextFormat::ParseLocation location =
      tree ? tree->GetLocation(field, index) : google::protobuf::TextFormat::ParseLocation();
  if (location.line < 0) return path_;
  return path_ + ":" + std::to_string(location.line + 1) + ":" +
         std::to_string(location.column + 1);
}

}  // namespace lidarhost
