/*
 * Reads steps from a text or binary source and puts both through the same checks. next() and
 * check() go through read(), which picks readText() or readBinary(); each gets hold of one parsed
 * step and hands it to take() with a Places object that words positions for error messages.
 * index_, lastTime_ and offset_ carry the position from step to step, and rewind() resets them
 * together with the streams. After check() on a text file the object reads a binary copy instead,
 * so form_, fd_ and size_ describe that copy from then on.
 */
#include "ResultsFile.h"

#include <fcntl.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "ProtoTextFile.h"
#include "ResultsFileWriter.h"
#include "TextFieldReader.h"

namespace lidarhost {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::io::CodedInputStream;

constexpr std::uint32_t kStepTag = (1 << 3) | 2;  // field 1 of ResultsFile, length-delimited
const std::string kBinarySuffix = ".binpb";

std::runtime_error failure(const std::string& path, int error) {
  return std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

// Where the parts of a step being taken are, for messages.
class ResultsFile::Places {
 public:
  virtual ~Places() = default;
  virtual std::string step() const = 0;
  virtual std::string time() const = 0;
  virtual std::string result(int index) const = 0;
};

class ResultsFile::TextPlaces : public ResultsFile::Places {
 public:
  TextPlaces(const ProtoTextFile& file, int step) : file_(file), step_(step) {
    static const FieldDescriptor* const stepField =
        schema::ResultsFile::descriptor()->FindFieldByName("step");
    stepTree_ = file.getTree()->GetTreeForNested(stepField, step);
  }
  std::string step() const override {
    static const FieldDescriptor* const field =
        schema::ResultsFile::descriptor()->FindFieldByName("step");
    return file_.where(file_.getTree(), field, step_);
  }
  std::string time() const override {
    static const FieldDescriptor* const field =
        schema::ResultsStep::descriptor()->FindFieldByName("time");
    return file_.where(stepTree_, field);
  }
  std::string result(int index) const override {
    static const FieldDescriptor* const field =
        schema::ResultsStep::descriptor()->FindFieldByName("result");
    return file_.where(stepTree_, field, index);
  }

 private:
  const ProtoTextFile& file_;
  int step_;
  const google::protobuf::TextFormat::ParseInfoTree* stepTree_;
};

class ResultsFile::BinaryPlaces : public ResultsFile::Places {
 public:
  // `offset`: of the step in the file; none for steps read from the checked copy of a text file.
  BinaryPlaces(const std::string& path, std::size_t step, const std::uint64_t* offset)
      : step_(path + ": step " + std::to_string(step) +
              (offset ? " (byte " + std::to_string(*offset) + ")" : std::string())) {}
  std::string step() const override { return step_; }
  std::string time() const override { return step_; }
  std::string result(int index) const override {
    return step_ + ", result " + std::to_string(index);
  }

 private:
  std::string step_;
};

ResultsFile::Form ResultsFile::formOf(const std::string& path) {
  return path.size() >= kBinarySuffix.size() &&
                 path.compare(path.size() - kBinarySuffix.size(), kBinarySuffix.size(),
                              kBinarySuffix) == 0
             ? Form::kBinary
             : Form::kText;
}

ResultsFile::ResultsFile(const std::string& path) : path_(path), form_(formOf(path)) {
  // Not blocking on a pipe or device, which is refused below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw failure(path, errno);
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    // Saved before close(), which may overwrite errno; closed here because the destructor does not
    // run for a constructor that throws.
    const int error = errno;
    ::close(fd_);
    throw failure(path, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    if (S_ISDIR(status.st_mode)) throw failure(path, EISDIR);
    throw std::runtime_error(path + ": not a regular file");
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
  if (form_ == Form::kText) text_ = std::make_unique<TextFieldReader>(fd_, path_);
}

ResultsFile::~ResultsFile() {
  // The stream reads from fd_, so it goes before the descriptor is closed.
  binary_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool ResultsFile::next(Step* step) { return read(step, true); }

bool ResultsFile::read(Step* step, bool encode) {
  if (index_ >= stepLimit_) return false;
  return form_ == Form::kText ? readText(step, encode) : readBinary(step, encode);
}

bool ResultsFile::readText(Step* step, bool encode) {
  // A loop, as a piece may hold no step at all (an empty list); a piece with a list of three steps
  // serves three calls before the next is read.
  while (pieceNext_ >= piece_.step_size()) {
    ProtoTextFile::Start start;
    if (!text_->next(&pieceText_, &start)) return false;
    pieceFile_.reset();
    pieceFile_ = std::make_unique<ProtoTextFile>(path_, pieceText_, start, &piece_);
    pieceNext_ = 0;
  }
  const int index = pieceNext_++;
  take(*piece_.mutable_step(index), TextPlaces(*pieceFile_, index), step, encode);
  return true;
}

bool ResultsFile::readBinary(Step* step, bool encode) {
  // The stream is made at the first read and kept between steps, because it reads ahead in blocks:
  // a fresh one on the same descriptor would start too far on.
  if (!binary_ && fd_ >= 0) {
    auto file = std::make_unique<google::protobuf::io::FileInputStream>(fd_);
    file_ = file.get();
    binary_ = std::move(file);
  } else if (!binary_) {
    // The cast fits: a copy stays in memory only while it is below the writer's kFlushBytes, 1
    // MiB.
    binary_ = std::make_unique<google::protobuf::io::ArrayInputStream>(
        copyBytes_.data(), static_cast<int>(copyBytes_.size()));
  }
  const BinaryPlaces places(path_, index_, copied_ ? nullptr : &offset_);
  // A stream per step, so that no limit on a stream's total bytes caps the file's length.
  CodedInputStream input(binary_.get());
  // When `input` goes out of scope it hands its unread bytes back to binary_, so the next call
  // starts exactly at the next step.
  const std::uint32_t tag = input.ReadTag();
  // A read error looks like the end of the data to the parser, so it is ruled out before tag 0 is
  // taken as the end.
  if (file_ && file_->GetErrno() != 0) throw failure(path_, file_->GetErrno());
  // ReadTag() also gives 0 for a malformed tag; ConsumedEntireMessage() is true only at the real
  // end.
  if (tag == 0 && input.ConsumedEntireMessage()) return false;
  if (tag != kStepTag) {
    // A text file under a binary name, beginning with "step", has 's' = 115 as its tag and is
    // reported as field 14, wire type 3.
    throw std::runtime_error(places.step() + ": not a step of a binary results file (field " +
                             std::to_string(tag >> 3) + ", wire type " + std::to_string(tag & 7) +
                             "); a name ending in " + kBinarySuffix +
                             " is read as protobuf's binary form");
  }
  std::uint32_t length = 0;
  const bool sized = input.ReadVarint32(&length);
  // CurrentPosition() counts from this step's tag. With offset_ 1000 and length 300, the tag takes
  // 1 byte and the length 2, so begin is 1003 and the next step starts at 1303.
  const std::uint64_t begin = offset_ + static_cast<std::uint64_t>(input.CurrentPosition());
  if (!sized) {
    throw std::runtime_error(places.step() + ": the step's length is cut short or malformed");
  }
  // Compared in 64 bits, so the sum cannot wrap, and before parsing, so a length past the file's
  // end is reported without reading on.
  if (begin + length > size_) {
    throw std::runtime_error(places.step() + ": the step is cut short: it takes " +
                             std::to_string(length) + " bytes, the file ends after " +
                             std::to_string(size_ - std::min(begin, size_)));
  }
  if (length > static_cast<std::uint32_t>(INT_MAX)) {
    throw std::runtime_error(places.step() + ": the step takes " + std::to_string(length) +
                             " bytes, more than a step can");
  }
  const CodedInputStream::Limit limit = input.PushLimit(static_cast<int>(length));
  const bool parsed = binaryStep_.ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
  input.PopLimit(limit);
  if (file_ && file_->GetErrno() != 0) throw failure(path_, file_->GetErrno());
  if (!parsed) {
    throw std::runtime_error(places.step() + ": the step does not parse as " +
                             binaryStep_.GetTypeName());
  }
  offset_ = begin + length;
  take(binaryStep_, places, step, encode);
  return true;
}

void ResultsFile::take(schema::ResultsStep& parsed, const Places& places, Step* step, bool encode) {
  if (!parsed.has_time()) throw std::runtime_error(places.step() + ": the step has no time");
  // The first step may have a time of 0 or below, which is why index_ and not lastTime_ decides
  // whether there is a step before.
  if (index_ > 0 && parsed.time() <= lastTime_) {
    throw std::runtime_error(places.time() + ": time " + std::to_string(parsed.time()) +
                             " is not above the step before (" + std::to_string(lastTime_) + ")");
  }
  step->time = parsed.time();
  step->results.resize(static_cast<std::size_t>(parsed.result_size()));
  seen_.clear();
  for (int r = 0; r < parsed.result_size(); ++r) {
    pb::ScannerSensorResult& result = *parsed.mutable_result(r);
    if (!result.has_uniqueid()) {
      throw std::runtime_error(places.result(r) + ": the result has no uniqueID");
    }
    if (!seen_.insert(result.uniqueid()).second) {
      throw std::runtime_error(places.result(r) + ": a second result of sensor " +
                               std::to_string(result.uniqueid()) + " in the step");
    }
    Result& kept = step->results[static_cast<std::size_t>(r)];
    kept.uniqueId = result.uniqueid();
    kept.where = places.result(r);
    // Swapped, not copied: the parsed step then holds the result's earlier memory for reuse.
    kept.message.Swap(&result);
    kept.encoding =
        encode ? std::make_shared<const std::string>(kept.message.SerializeAsString()) : nullptr;
  }
  // Moved on only once the whole step has passed, so a step that throws leaves both as they were.
  lastTime_ = parsed.time();
  ++index_;
}

void ResultsFile::rewind() {
  // Dropped rather than repositioned, as it holds bytes read ahead; file_ pointed at the same
  // object. stepLimit_ stays.
  binary_.reset();
  file_ = nullptr;
  if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) < 0) throw failure(path_, errno);
  if (text_) text_->rewind();
  index_ = 0;
  lastTime_ = 0;
  pieceFile_.reset();
  piece_.Clear();
  pieceNext_ = 0;
  offset_ = 0;
}

std::vector<std::int64_t> ResultsFile::check(const std::set<std::int32_t>& uniqueIds,
                                             std::size_t count) {
  rewind();
  // The text form's steps are kept as checked in the binary form, so that they are parsed from
  // text once.
  const std::unique_ptr<ResultsFileWriter> copy =
      form_ == Form::kText ? ResultsFileWriter::unnamed() : nullptr;
  std::vector<std::int64_t> times;
  Step step;
  // Encodings are made only for a copy, which is written from them; a binary file is checked
  // without serializing.
  while ((count == 0 || times.size() < count) && read(&step, copy != nullptr)) {
    for (const Result& result : step.results) {
      if (uniqueIds.count(result.uniqueId) == 0) throw unknownSensor(result);
    }
    if (copy) copy->write(step);
    times.push_back(step.time);
  }
  // With 10 steps in the file and count 3, later reads end after the third, and so does a further
  // check().
  stepLimit_ = times.size();
  if (copy) {
    // The reader uses fd_, so it goes first. path_ stays, so messages still name the text file,
    // while copied_ drops the byte offset, which would be one in the copy.
    text_.reset();
    ::close(fd_);
    fd_ = copy->release(&copyBytes_);
    form_ = Form::kBinary;
    copied_ = true;
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) != 0) throw failure(path_, errno);
    size_ = fd_ >= 0 ? static_cast<std::uint64_t>(status.st_size) : copyBytes_.size();
  }
  rewind();
  return times;
}

std::runtime_error ResultsFile::unknownSensor(const Result& result) {
  return std::runtime_error(result.where + ": no lidar sensor has the unique id " +
                            std::to_string(result.uniqueId));
}

ResultsFile::Result ResultsFile::makeResult(pb::ScannerSensorResult message, std::string where) {
  // Encoding and id are taken before `message` is moved from.
  auto encoding = std::make_shared<const std::string>(message.SerializeAsString());
  const std::int32_t uniqueId = message.uniqueid();
  return {uniqueId, std::move(message), std::move(encoding), std::move(where)};
}

}  // namespace lidarhost
