#pragma once

#include <google/protobuf/stubs/logging.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// The body of every fuzz target: one input; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// What the fuzz targets share: a check that stops the run, a scratch file for
// bodies whose input is a file, and a reader that splits the input bytes into
// the values of a call sequence.
namespace fuzzsupport {

// A broken promise of the code under test: reported and aborted, so that the
// fuzzer saves the input as it saves a crash.
#define FUZZ_CHECK(condition, what)                                                         \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", __FILE__, __LINE__, #condition, \
                   std::string(what).c_str());                                              \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

// Drops protobuf's log, which notes every string field with invalid UTF-8 it
// parses: fuzzed bytes hold such fields by the thousand. Returns true, so that
// a static can call it once.
inline bool silenceProtobufLog() {
  google::protobuf::SetLogHandler(
      [](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  return true;
}

// One file per process in the temporary folder, removed at exit; each write
// replaces its contents.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : path_((std::filesystem::temp_directory_path() /
               ("velorin-fuzz-" + std::to_string(::getpid()) + "-" + name))
                  .string()) {}
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

  void write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good(), "cannot write " + path_);
  }

 private:
  std::string path_;
};

// Takes values off the front of the input; past its end every value is 0 or empty.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }
  std::size_t remaining() const { return size_; }

  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  template <class T>
  T value() {
    T result{};
    const std::size_t count = size_ < sizeof result ? size_ : sizeof result;
    std::memcpy(&result, data_, count);
    data_ += count;
    size_ -= count;
    return result;
  }

  // Up to `limit` bytes; the length comes from the input.
  std::string text(std::size_t limit) {
    std::size_t length = byte();
    if (length > limit) length = limit;
    return bytes(length);
  }

  std::string bytes(std::size_t count) {
    if (count > size_) count = size_;
    std::string result(reinterpret_cast<const char*>(data_), count);
    data_ += count;
    size_ -= count;
    return result;
  }

  // All that is left.
  std::string rest() { return bytes(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace fuzzsupport
