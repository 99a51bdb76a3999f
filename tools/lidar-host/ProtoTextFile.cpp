/*
 * Parses protobuf text and remembers where each value stood, so that later checks can point at it.
 * Both constructors end in parse(), which fills the caller's message and tree_ in one pass;
 * where() then looks a value up in a location tree, and at() turns the parser's location into one
 * of the file. A tree passed to where() has to come from this object, since at() adds this
 * object's start_.
 */
#include "ProtoTextFile.h"

#include <google/protobuf/io/tokenizer.h>

#include <stdexcept>

#include "ovix/FileReading.h"

namespace lidarhost {
namespace {

// Keeps the first error; the parser stops at it.
class FirstError : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int errorLine, int errorColumn, const std::string& message) override {
    if (!found) {
      found = true;
      line = errorLine;
      column = errorColumn;
      text = message;
    }
  }
  void AddWarning(int, int, const std::string&) override {}

  bool found = false;
  int line = 0;
  int column = 0;
  std::string text;
};

}  // namespace

ProtoTextFile::ProtoTextFile(const std::string& path, google::protobuf::Message* message)
    : path_(path) {
  std::string bytes;
  const std::string reason = ovix::readRegularFile(path, &bytes);
  if (!reason.empty()) throw std::runtime_error(path + ": " + reason);
  parse(bytes, message);
}

ProtoTextFile::ProtoTextFile(const std::string& path, const std::string& text, Start start,
                             google::protobuf::Message* message)
    : path_(path), start_(start) {
  parse(text, message);
}

void ProtoTextFile::parse(const std::string& text, google::protobuf::Message* message) {
  FirstError errors;
  google::protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  parser.WriteLocationsTo(&tree_);
  if (!parser.ParseFromString(text, message)) {
    throw std::runtime_error(errors.found ? at(errors.line, errors.column) + ": " + errors.text
                                          : at(0, 0) + ": not readable");
  }
}

// With start_.column 19 the piece begins with 19 % 8 = 3 spaces, so parser column 5 on the first
// line becomes 5 + 19 - 3 = 21 and is printed as 22.
std::string ProtoTextFile::at(int line, int column) const {
  // The piece's first line starts with the spaces that stand for the file's first columns.
  if (line == 0) column += start_.column - start_.column % 8;
  return path_ + ":" + std::to_string(start_.line + line + 1) + ":" + std::to_string(column + 1);
}

std::string ProtoTextFile::where(const google::protobuf::TextFormat::ParseInfoTree* tree,
                                 const google::protobuf::FieldDescriptor* field, int index) const {
  const google::protobuf::TextFormat::ParseLocation location =
      tree ? tree->GetLocation(field, index) : google::protobuf::TextFormat::ParseLocation();
  // A default ParseLocation has line -1, so a null tree and an unrecorded value both end here.
  if (location.line < 0) return path_;
  return at(location.line, location.column);
}

}  // namespace lidarhost
