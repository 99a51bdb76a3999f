#include "ResultsFileWriter.h"

#include <fcntl.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/text_format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace lidarhost {
namespace {

using google::protobuf::io::CodedOutputStream;

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::uint32_t kStepTag = (1 << 3) | 2;    // ResultsFile.step
constexpr std::uint32_t kTimeTag = (1 << 3) | 0;    // ResultsStep.time
constexpr std::uint32_t kResultTag = (2 << 3) | 2;  // ResultsStep.result

void appendVarint(std::string* to, std::uint64_t value) {
  std::uint8_t bytes[10];
  const std::uint8_t* end = CodedOutputStream::WriteVarint64ToArray(value, bytes);
  to->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

}  // namespace

ResultsFileWriter::ResultsFileWriter(const std::string& path)
    : path_(path), form_(ResultsFile::formOf(path)) {
  const std::filesystem::path destination(path);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    partPath_ = (destination.parent_path() /
                 ("." + destination.filename().string() + "." + std::to_string(::getpid()) + "." +
                  std::to_string(attempt) + ".part"))
                    .string();
    fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      throw std::runtime_error(path + ": " + std::strerror(errno));
    }
  }
}

ResultsFileWriter::ResultsFileWriter(int fd, std::string description)
    : path_(std::move(description)), form_(ResultsFile::Form::kBinary), fd_(fd) {}

std::unique_ptr<ResultsFileWriter> ResultsFileWriter::unnamed() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::string name = (folder / "lidar-host-results-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error(folder.string() + ": " + std::strerror(errno));
  ::unlink(name.c_str());
  return std::unique_ptr<ResultsFileWriter>(
      new ResultsFileWriter(fd, "a temporary copy of the results in " + folder.string()));
}

ResultsFileWriter::~ResultsFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!partPath_.empty()) ::unlink(partPath_.c_str());
}

void ResultsFileWriter::fail(int error) const {
  throw std::runtime_error(path_ + ": cannot write: " + std::strerror(error));
}

void ResultsFileWriter::write(const ResultsFile::Step& step) {
  if (form_ == ResultsFile::Form::kBinary) {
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
    printer.SetInitialIndentLevel(2);
    buffer_ += "step {\n  time: " + std::to_string(step.time) + "\n";
    std::string text;
    for (const ResultsFile::Result& result : step.results) {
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
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t count = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail(errno);
    done += static_cast<std::size_t>(count);
  }
  buffer_.clear();
}

int ResultsFileWriter::release() {
  flush();
  if (::lseek(fd_, 0, SEEK_SET) < 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void ResultsFileWriter::commit() {
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  if (std::rename(partPath_.c_str(), path_.c_str()) != 0) fail(errno);
  partPath_.clear();
}

}  // namespace lidarhost
