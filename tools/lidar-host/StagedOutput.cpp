#include "StagedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace lidarhost {
namespace fs = std::filesystem;

namespace {

// The permissions a plainly created file or folder gets: mkstemp and mkdtemp keep theirs
// private, but the output is to look as if written in place.
mode_t plainMode(StagedOutput::Kind kind) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return (kind == StagedOutput::Kind::kFolder ? 0777 : 0666) & ~mask;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& destination, Kind kind, const std::string& suffix)
    : destinationText_(destination), kind_(kind) {
  fs::path path = fs::absolute(destination).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();   // "DIR/" and "." name the folder
  if (fs::is_symlink(path)) path = fs::canonical(path);  // replace the target, keep the link
  if (!path.has_filename() || path == path.root_path()) {
    throw std::runtime_error("'" + destination + "' cannot be replaced");
  }
  destination_ = path;
  const bool wantFolder = kind == Kind::kFolder;
  if (fs::exists(path) && fs::is_directory(path) != wantFolder) {
    throw std::runtime_error("'" + destination + "' is " +
                             (wantFolder ? "not a folder" : "a folder, not a file"));
  }

  const fs::path parent = path.parent_path();
  for (fs::path missing = parent; !fs::exists(missing); missing = missing.parent_path()) {
    createdParent_ = missing;
  }
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) {
    discard();
    throw std::runtime_error("cannot write '" + destination + "': " + error.message());
  }

  std::string name = (parent / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  name += suffix;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  bool made = false;
  if (wantFolder) {
    made = ::mkdtemp(buffer.data()) != nullptr;
  } else {
    const int file = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    made = file >= 0;
    if (made) ::close(file);
  }
  if (!made) {
    const int reason = errno;
    discard();
    throw std::runtime_error("cannot write '" + destination + "': " + std::strerror(reason));
  }
  stagingText_ = buffer.data();
  staging_ = stagingText_;
  ::chmod(stagingText_.c_str(), plainMode(kind));
}

StagedOutput::~StagedOutput() {
  if (!committed_) discard();
}

std::string StagedOutput::nameDestination(std::string message) const {
  for (std::size_t at = message.find(stagingText_); at != std::string::npos;
       at = message.find(stagingText_, at + destinationText_.size())) {
    message.replace(at, stagingText_.size(), destinationText_);
  }
  return message;
}

void StagedOutput::commit() {
  if (committed_) return;
  if (kind_ == Kind::kFolder && fs::exists(destination_)) {
    replaceFolder();
  } else if (std::rename(stagingText_.c_str(), destination_.c_str()) != 0) {
    cannotMove(errno);
  }
  committed_ = true;
}

void StagedOutput::replaceFolder() {
  // Swapped in one step where the file system can, so that the destination is never missing;
  // the old folder then sits at the staging name.
  if (::renameat2(AT_FDCWD, stagingText_.c_str(), AT_FDCWD, destination_.c_str(),
                  RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) cannotMove(errno);
    // No exchange on this file system: the old folder moves aside first, and back when the
    // new one cannot follow.
    const std::string aside = stagingText_ + ".old";
    if (std::rename(destination_.c_str(), aside.c_str()) != 0) cannotMove(errno);
    if (std::rename(stagingText_.c_str(), destination_.c_str()) != 0) {
      const int reason = errno;
      std::rename(aside.c_str(), destination_.c_str());
      cannotMove(reason);
    }
    staging_ = aside;
  }
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
  staging_.clear();
}

void StagedOutput::cannotMove(int reason) const {
  throw std::runtime_error("cannot move the written '" + destinationText_ +
                           "' into place: " + std::strerror(reason));
}

void StagedOutput::discard() noexcept {
  std::error_code ignored;
  if (!staging_.empty()) fs::remove_all(staging_, ignored);
  if (createdParent_.empty()) return;
  // Only the folders made here, and only while empty: anything else put there stays.
  for (fs::path folder = destination_.parent_path();; folder = folder.parent_path()) {
    if (!fs::remove(folder, ignored) || folder == createdParent_) break;
  }
}

}  // namespace lidarhost
