#include "TextFieldReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace lidarhost {
namespace {

constexpr std::size_t kBlockBytes = 1 << 16;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// What may stand between a field's start and its first bracket: its name and the ':'.
bool mayPrecedeValue(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || isSpace(c);
}

}  // namespace

TextFieldReader::TextFieldReader(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), block_(kBlockBytes) {}

int TextFieldReader::peek() {
  if (at_ == end_) {
    ssize_t count;
    do {
      count = ::read(fd_, block_.data(), block_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw std::runtime_error(path_ + ": " + std::strerror(errno));
    at_ = 0;
    end_ = static_cast<std::size_t>(count);
    if (end_ == 0) return -1;
  }
  return static_cast<unsigned char>(block_[at_]);
}

int TextFieldReader::take() {
  const int c = peek();
  if (c < 0) return c;
  ++at_;
  // Lines and columns as the protobuf tokenizer counts them.
  if (c == '\n') {
    ++line_;
    column_ = 0;
  } else if (c == '\t') {
    column_ += 8 - column_ % 8;
  } else {
    ++column_;
  }
  return c;
}

bool TextFieldReader::next(std::string* text, ProtoTextFile::Start* start) {
  text->clear();
  for (;;) {
    const int c = peek();
    if (c < 0) return false;
    if (c == '#') {
      // A comment between fields ends at its line's end or, as protobuf's tokenizer reads it,
      // at a NUL byte, which then starts the next piece for the parser to refuse. (Inside a
      // field the piece holds the NUL either way.)
      while (peek() > 0 && peek() != '\n') take();
    } else if (isSpace(c)) {
      take();
    } else if ((c == ',' || c == ';') && separatorAllowed_) {
      separatorAllowed_ = false;
      take();
    } else {
      break;
    }
  }
  separatorAllowed_ = true;
  start->line = line_;
  start->column = column_;
  text->append(static_cast<std::size_t>(column_ % 8), ' ');

  int depth = 0;
  bool opened = false;
  int quote = 0;  // the quote of the string the text is in
  bool comment = false;
  for (int c; (c = take()) >= 0;) {
    text->push_back(static_cast<char>(c));
    if (comment) {
      comment = c != '\n';
    } else if (quote != 0) {
      if (c == '\\') {
        const int escaped = take();
        if (escaped < 0) break;
        text->push_back(static_cast<char>(escaped));
        if (escaped == '\n') quote = 0;
      } else if (c == quote || c == '\n') {
        quote = 0;  // a string cannot cross a line; the parser reports one that tries
      }
    } else if (c == '#') {
      comment = true;
    } else if (c == '{' || c == '<' || c == '[') {
      ++depth;
      opened = true;
    } else if (c == '}' || c == '>' || c == ']') {
      if (--depth <= 0) return true;  // the field's end, or a bracket that closes nothing
    } else if (!opened && !mayPrecedeValue(c)) {
      return true;  // not a field with a message value; the parser says what it is
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return true;  // the file ends inside the field; the parser says so
}

void TextFieldReader::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) throw std::runtime_error(path_ + ": " + std::strerror(errno));
  at_ = end_ = 0;
  line_ = column_ = 0;
  separatorAllowed_ = false;
}

}  // namespace lidarhost
