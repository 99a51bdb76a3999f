#pragma once

#include <filesystem>
#include <string>

namespace lidarhost {

// A file or folder that a command writes, written beside its destination under a hidden name
// of its own (".<name>.partial-XXXXXX") and moved into place by commit() only when complete.
// Until then the destination stays exactly as it was; an output that is never committed is
// removed again, together with any parent folder made for it, so that a failed command leaves
// no trace.
class StagedOutput {
 public:
  enum class Kind { kFile, kFolder };

  // Makes the empty staging file or folder beside `destination`, creating missing parent
  // folders; `suffix` ends the staging file's name (".pb" for a bundle). Throws
  // std::runtime_error naming the destination when it is of the other kind or when nothing
  // can be written there.
  StagedOutput(const std::string& destination, Kind kind, const std::string& suffix = "");
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where to write the output until commit().
  const std::string& getPath() const { return stagingText_; }

  // `message` with the staging path replaced by the destination as given, for errors that
  // name the file or folder being written.
  std::string nameDestination(std::string message) const;

  // Moves the output into place: a file replaces the destination file; a folder replaces the
  // destination folder as a whole (the two are swapped, then the old one is removed), so that
  // the destination holds exactly what was written. Throws std::runtime_error when it cannot.
  void commit();

 private:
  void replaceFolder();
  [[noreturn]] void cannotMove(int reason) const;
  void discard() noexcept;

  std::string destinationText_;  // as given, for messages
  std::filesystem::path destination_;
  std::filesystem::path staging_;
  std::string stagingText_;
  std::filesystem::path createdParent_;  // the outermost parent folder made for the output
  Kind kind_;
  bool committed_ = false;
};

}  // namespace lidarhost
