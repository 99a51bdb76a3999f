#include "TableText.h"

#include <algorithm>
#include <charconv>

namespace lidarhost {
namespace {

constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};
constexpr char kSpaces[] = "                                ";  // kMaxWidth of them
static_assert(sizeof kSpaces == TableText::kMaxWidth + 1);

// How many decimal digits `value` has (1 for 0).
int digitCount(std::uint64_t value) {
  const int guess = ((64 - __builtin_clzll(value | 1)) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + 1 - static_cast<int>((value | 1) < kPowersOfTen[guess]);
}

// The four digits of each number below 10^4 as characters, the first in the lowest byte: two
// lookups give eight digits, with fewer steps than computing them.
struct FourDigits {
  std::uint32_t of[10000];
  FourDigits() {
    for (std::uint32_t value = 0; value < 10000; ++value) {
      of[value] = (0x30 + value / 1000) | (0x30 + value / 100 % 10) << 8 |
                  (0x30 + value / 10 % 10) << 16 | (0x30 + value % 10) << 24;
    }
  }
};
const FourDigits kFourDigits;

// The eight decimal digits of `value` (below 10^8) as characters, the first in the lowest byte.
std::uint64_t eightDigits(std::uint64_t value) {
  const std::uint64_t high = value / 10000;
  return kFourDigits.of[high] | std::uint64_t{kFourDigits.of[value - high * 10000]} << 32;
}

// Stores the `count` bytes of `word`, lowest first, and scribbles up to 8 - count after them.
char* store(char* at, std::uint64_t word, int count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are stored lowest byte first");
  std::memcpy(at, &word, sizeof word);
  return at + count;
}

// The `count` digits of `value` (count == digitCount(value), at most 16).
char* digits(char* at, std::uint64_t value, int count) {
  if (count <= 8) return store(at, eightDigits(value) >> (8 * (8 - count)), count);
  at = store(at, eightDigits(value / 100000000) >> (8 * (16 - count)), count - 8);
  return store(at, eightDigits(value % 100000000), 8);
}

// The digits of any `value` (up to 20).
char* anyDigits(char* at, std::uint64_t value) {
  const int count = digitCount(value);
  if (count <= 16) return digits(at, value, count);
  at = digits(at, value / 10000000000000000ull, count - 16);
  return digits(at, value % 10000000000000000ull, 16);
}

}  // namespace

char* TableText::begin(std::size_t room) {
  if (size_ + room > buffer_.size()) {
    buffer_.resize(std::max({2 * buffer_.size(), size_ + room, std::size_t{1} << 16}));
  }
  return buffer_.data() + size_;
}

char* TableText::pad(char* at, int width, std::size_t length) {
  const int wanted = std::min(width, kMaxWidth);
  if (wanted <= 0 || static_cast<std::size_t>(wanted) <= length) return at;
  std::memcpy(at, kSpaces, kMaxWidth);
  return at + (static_cast<std::size_t>(wanted) - length);
}

char* TableText::whole(char* at, std::uint64_t value, int width) {
  const int count = digitCount(value);
  at = pad(at, width, static_cast<std::size_t>(count));
  return count <= 16 ? digits(at, value, count) : anyDigits(at, value);
}

char* TableText::signedWhole(char* at, std::int64_t value, int width) {
  if (value >= 0) return whole(at, static_cast<std::uint64_t>(value), width);
  const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
  at = pad(at, width, static_cast<std::size_t>(digitCount(magnitude)) + 1);
  *at++ = '-';
  return anyDigits(at, magnitude);
}

char* TableText::fixed(char* at, double value, int precision, int width) {
  precision = std::clamp(precision, 0, kMaxDecimals);
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  // value = +-mantissa * 2^exponent; an exponent below 0 means |value| < 2^53.
  const std::uint64_t mantissa =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (biased == 0 ? 0 : std::uint64_t{1} << 52);
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  if (exponent >= 0) {
    const int length =
        std::snprintf(at, kNumberRoom, "%*.*f", std::min(width, kMaxWidth), precision, value);
    return at + std::clamp(length, 0, static_cast<int>(kNumberRoom) - 1);
  }
  // The exact magnitude times 10^precision (below 2^63) rounded to a whole number, half to even.
  const std::uint64_t scaled = mantissa * kPowersOfTen[precision];
  const int shift = -exponent;
  std::uint64_t rounded = 0;
  if (shift < 64) {
    rounded = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // Without branches: which way a value rounds follows no pattern a branch could learn.
    rounded += static_cast<std::uint64_t>(rest > half) |
               (static_cast<std::uint64_t>(rest == half) & rounded & 1);
  }  // else less than half of the last decimal: 0

  const int negative = static_cast<int>(bits >> 63);  // printf keeps the sign of -0.0
  const int count = std::max(digitCount(rounded), precision + 1);
  const int point = precision > 0 ? 1 : 0;
  at = pad(at, width, static_cast<std::size_t>(count + point + negative));
  *at = '-';
  at += negative;
  if (precision == 0) return digits(at, rounded, count);
  if (count <= 7) {
    // One word: the whole digits, the point, the decimals.
    const std::uint64_t word = eightDigits(rounded) >> (8 * (8 - count));
    const int whole = 8 * (count - precision);
    const std::uint64_t low = word & ((std::uint64_t{1} << whole) - 1);
    return store(at, low | (std::uint64_t{'.'} << whole) | ((word >> whole) << (whole + 8)),
                 count + 1);
  }
  const std::uint64_t wholePart = rounded / kPowersOfTen[precision];
  at = digits(at, wholePart, count - precision);
  *at++ = '.';
  const std::uint64_t decimals = rounded - wholePart * kPowersOfTen[precision];
  return store(at, eightDigits(decimals) >> (8 * (8 - precision)), precision);
}

char* TableText::shortest(char* at, double value) { return std::to_chars(at, at + 32, value).ptr; }

void TableText::append(std::string_view text, int width, bool left) {
  const std::size_t padding =
      width > 0 && static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
  char* at = begin(text.size() + padding);
  if (!left) {
    std::memset(at, ' ', padding);
    at += padding;
  }
  at = TableText::text(at, text);
  if (left) {
    std::memset(at, ' ', padding);
    at += padding;
  }
  commit(at);
}

void TableText::appendWhole(std::uint64_t value, int width) {
  commit(whole(begin(kNumberRoom + kSlack), value, width));
}

void TableText::appendSignedWhole(std::int64_t value, int width) {
  commit(signedWhole(begin(kNumberRoom + kSlack), value, width));
}

void TableText::appendShortest(double value) { commit(shortest(begin(32 + kSlack), value)); }

bool TableText::writeTo(std::FILE* out) {
  const std::size_t size = size_;
  size_ = 0;
  return size == 0 || std::fwrite(buffer_.data(), 1, size, out) == size;
}

}  // namespace lidarhost
