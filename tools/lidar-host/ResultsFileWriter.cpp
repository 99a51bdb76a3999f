/*
 * Builds each step in buffer_ and moves the buffer to fd_ whenever it reaches kFlushBytes. A named
 * writer writes to its StagedOutput's file and is finished with commit(); an unnamed one starts
 * with no descriptor, gets one at its first flush() and is finished with release(). Both forms
 * share flush(), so they differ only in how write() appends a step. fd_ is -1 while there is no
 * descriptor to close, which the destructor relies on.
 */
#include "ResultsFileWriter.h"

#include <fcntl.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "StagedOutput.h"

namespace lidarhost {
namespace {

using google::protobuf::io::CodedOutputStream;

constexpr std::size_t kFlushBytes = 1 << 20;        // also what an unnamed file keeps in memory
constexpr std::uint32_t kStepTag = (1 << 3) | 2;    // ResultsFile.step
constexpr std::uint32_t kTimeTag = (1 << 3) | 0;    // ResultsStep.time
constexpr std::uint32_t kResultTag = (2 << 3) | 2;  // ResultsStep.result

// Ten bytes hold the longest varint, 64 bits in groups of 7; 300 becomes the two bytes AC 02.
void appendVarint(std::string* to, std::uint64_t value) {
  std::uint8_t bytes[10];
  const std::uint8_t* end = CodedOutputStream::WriteVarint64ToArray(value, bytes);
  to->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

// Whether the message or any message inside it holds fields its schema does not know (a binary
// file may carry them; the text form has no way to write them that reads back).
bool holdsUnknownFields(const google::protobuf::Message& message) {
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  if (!reflection.GetUnknownFields(message).empty()) return true;
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // ListFields() gives only the fields that are set, so the recursion goes just as deep as the
  // data.
  reflection.ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* field : fields) {
    if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      if (holdsUnknownFields(reflection.GetMessage(message, field))) return true;
      continue;
    }
    for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
      if (holdsUnknownFields(reflection.GetRepeatedMessage(message, field, i))) return true;
    }
  }
  return false;
}

}  // namespace

ResultsFileWriter::ResultsFileWriter(const std::string& path)
    : path_(path),
      form_(ResultsFile::formOf(path)),
      staged_(std::make_unique<StagedOutput>(path, StagedOutput::Kind::kFile)) {
  fd_ = ::open(staged_->getPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0) fail(errno);
}

ResultsFileWriter::ResultsFileWriter(int fd, std::string description)
    : path_(std::move(description)), form_(ResultsFile::Form::kBinary), fd_(fd) {}

std::unique_ptr<ResultsFileWriter> ResultsFileWriter::unnamed() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  return std::unique_ptr<ResultsFileWriter>(
      new ResultsFileWriter(-1, "a temporary copy of the results in " + folder.string()));
}

ResultsFileWriter::~ResultsFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void ResultsFileWriter::fail(int error) const {
  throw std::runtime_error(path_ + ": cannot write: " + std::strerror(error));
}

void ResultsFileWriter::write(const ResultsFile::Step& step) {
  if (form_ == ResultsFile::Form::kBinary) {
    // The length stands before the content, so it is summed first. Time 300 takes 1 + 2 bytes and
    // one result with a 200-byte encoding 1 + 2 + 200, which gives 206. Each 1 is a tag below 128.
    std::size_t size = 1 + static_cast<std::size_t>(CodedOutputStream::VarintSize64(
                               static_cast<std::uint64_t>(step.time)));
    for (const ResultsFile::Result& result : step.results) {
      size +=
          1 + CodedOutputStream::VarintSize64(result.encoding->size()) + result.encoding->size();
    }
    appendVarint(&buffer_, kStepTag);
    appendVarint(&buffer_, size);
    appendVarint(&buffer_, kTimeTag);
    appendVarint(&buffer_, static_cast<std::uint64_t>(step.time));
    for (const ResultsFile::Result& result : step.results) {
      appendVarint(&buffer_, kResultTag);
      appendVarint(&buffer_, result.encoding->size());
      buffer_ += *result.encoding;
    }
  } else {
    google::protobuf::TextFormat::Printer printer;
    // Two levels of two spaces put the result's fields four columns in, inside the "result" block
    // below.
    printer.SetInitialIndentLevel(2);
    buffer_ += "step {\n  time: " + std::to_string(step.time) + "\n";
    std::string text;
    for (const ResultsFile::Result& result : step.results) {
      if (holdsUnknownFields(result.message)) {
        throw std::runtime_error(result.where +
                                 ": the result holds fields the results schema does not know, "
                                 "which the text form cannot hold");
      }
      if (!printer.PrintToString(result.message, &text)) fail(EINVAL);
      buffer_ += "  result {\n";
      buffer_ += text;
      buffer_ += "  }\n";
    }
    buffer_ += "}\n";
  }
  ++steps_;
  if (buffer_.size() >= kFlushBytes) flush();
}

void ResultsFileWriter::flush() {
  if (fd_ < 0) {
    // An unnamed file gets its file only when it outgrows memory.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::string name = (folder / "lidar-host-results-XXXXXX").string();
    // mkstemp() writes the chosen name into `name`; after the unlink the data lives on until the
    // descriptor is closed.
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) fail(errno);
    ::unlink(name.c_str());
  }
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // write() may take fewer bytes than asked, or be interrupted by a signal before taking any;
    // the loop goes on from `done`.
    const ssize_t count = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail(errno);
    done += static_cast<std::size_t>(count);
  }
  buffer_.clear();
}

int ResultsFileWriter::release(std::string* bytes) {
  // No descriptor here means nothing was flushed, so the buffer is the whole file.
  if (fd_ < 0) {
    *bytes = std::move(buffer_);
    buffer_.clear();
    return -1;
  }
  flush();
  if (::lseek(fd_, 0, SEEK_SET) < 0) fail(errno);
  const int fd = fd_;
  // From here the caller owns the descriptor, and the destructor leaves it alone.
  fd_ = -1;
  return fd;
}

void ResultsFileWriter::commit() {
  flush();
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close it again if this throws.
  fd_ = -1;
  // close() can report a late write error, so it is checked before the file is moved into place.
  if (::close(fd) != 0) fail(errno);
  staged_->commit();
}

}  // namespace lidarhost
