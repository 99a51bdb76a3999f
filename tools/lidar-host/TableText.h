#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace lidarhost {

// The text of the host's tables, built in one buffer that keeps its memory from line to line,
// so that printing a step's records allocates nothing per field. Each number prints exactly as
// printf prints it with the format named at its function.
//
// Written by hand for a measured reason: a step's table has a line per detection record (a
// million per step in a large run), and printf took about 1 µs per line, several times the step
// itself. Whole numbers are converted four digits at a time from a table; fixed-point numbers are
// rounded from the double's exact binary value, half to even, as printf rounds. Infinities, NaN and
// magnitudes of 2^53 or more go through snprintf.
//
// A line is written through a cursor: begin(room) gives a pointer with `room` bytes free, the
// static writers below each append a piece and return the new cursor, commit(cursor) keeps what
// was written. A writer may also scribble up to kSlack bytes past the end it returns, so `room`
// counts kSlack on top of the longest text the line can take.
class TableText {
 public:
  static constexpr std::size_t kSlack = 32;
  static constexpr int kMaxWidth = 32;    // widths above it count as kMaxWidth
  static constexpr int kMaxDecimals = 3;  // fixed() takes 0 to 3 decimals
  // The most a number written with a width up to kMaxWidth takes ("-" and 309 digits of
  // DBL_MAX, the point and 3 decimals).
  static constexpr std::size_t kNumberRoom = 320;

  char* begin(std::size_t room);
  void commit(char* end) { size_ = static_cast<std::size_t>(end - buffer_.data()); }

  // `text`, its bytes as they are.
  static char* text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  // Spaces up to `width` columns for a piece of `length` bytes.
  static char* pad(char* at, int width, std::size_t length);
  // "%*llu"; "%*lld".
  static char* whole(char* at, std::uint64_t value, int width = 0);
  static char* signedWhole(char* at, std::int64_t value, int width = 0);
  // "%*.*f" with `precision` decimals (0 to kMaxDecimals).
  static char* fixed(char* at, double value, int precision, int width = 0);
  // The shortest decimal text that reads back as the same double (std::to_chars): at most 24
  // bytes.
  static char* shortest(char* at, double value);

  // The same, each appended at the end of the text (`text` padded like "%*s", with `left`
  // like "%-*s").
  void append(std::string_view text, int width = 0, bool left = false);
  void appendWhole(std::uint64_t value, int width = 0);
  void appendSignedWhole(std::int64_t value, int width = 0);
  void appendShortest(double value);

  std::string_view view() const { return {buffer_.data(), size_}; }
  std::size_t size() const { return size_; }
  // Writes the text to `out` and clears it. False when the write failed, errno telling why.
  bool writeTo(std::FILE* out);

 private:
  std::string buffer_;  // its size is the capacity in use; the text is its first size_ bytes
  std::size_t size_ = 0;
};

}  // namespace lidarhost
