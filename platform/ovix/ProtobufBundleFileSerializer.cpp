/*
 * Carries bundle bytes to and from the named file, returning failures as text. Reading is left to
 * readRegularFile.
 */
#include "ovix/ProtobufBundleFileSerializer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ovix/FileReading.h"

namespace ovix {

ProtobufBundleFileSerializer::ProtobufBundleFileSerializer(const std::string& fileName)
    : fileName_(fileName) {}

std::string ProtobufBundleFileSerializer::read(std::string* bytes) const {
  return readRegularFile(fileName_, bytes);
}

std::string ProtobufBundleFileSerializer::write(const std::string& bytes) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName_.c_str(), "wb"), &std::fclose);
  // The returned string is built before file is destroyed, so the closing fclose cannot change the
  // errno reported.
  if (!file) return std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return std::strerror(errno);
  }
  // fclose reports what buffering hid (a full disk).
  if (std::fclose(file.release()) != 0) return std::strerror(errno);
  // release above gave up ownership, so the stream is not closed twice.
  return {};
}

}  // namespace ovix
