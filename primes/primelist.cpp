#include "primes/primelist.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "common/output.h"

namespace {

// The eight decimal digits of v, for v below 10^8, as ASCII in the bytes of one 64-bit value,
// the first digit in the lowest byte: v is split into two halves of four digits, each half into
// two of two digits, and each of those into two digits, every split of all the halves at once
// in the lanes of the one register. A quotient is by a multiplication and a shift: x * 5243 >>
// 19 is x / 100 for every x below 43,699, and x * 103 >> 10 is x / 10 for every x below 179
// (the tests try every x of each range used). No lane's product reaches the next lane.
uint64_t EightDigits(uint32_t v) {
  const uint64_t fours = (v / 10000) | (uint64_t{v % 10000} << 32);
  const uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000'007f'0000'007fu;
  const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
  const uint64_t tens = ((twos * 103) >> 10) & 0x000f'000f'000f'000fu;
  const uint64_t digits = tens | ((twos - tens * 10) << 8);
  return digits + 0x3030'3030'3030'3030u;
}

// Stores the 8 bytes of text at p, its lowest byte first, whatever the byte order.
void StoreText(char* p, uint64_t text) {
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  std::memcpy(p, &text, sizeof text);
}

// The numbers of one count of digits, from 1 to 10: from `low` to `high`, both included.
struct Width {
  uint32_t low;
  uint32_t high;
  int32_t digits;
};

Width WidthOf(uint32_t v) {
  static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
  int32_t digits = 1;
  while (digits < 10 && v >= kPowers[digits]) ++digits;
  const uint32_t low = digits == 1 ? 0 : kPowers[digits - 1];
  const uint32_t high = digits == 10 ? UINT32_MAX : kPowers[digits] - 1;
  return {low, high, digits};
}

// Writes v and a newline at p, with room for 16 bytes, v of `width`; returns the end. The bytes
// of the room past the end may change.
char* PutLine(char* p, uint32_t v, const Width& width) {
  if (width.digits <= 8) {
    StoreText(p, EightDigits(v) >> (8 * (8 - width.digits)));
    p[width.digits] = '\n';
    return p + width.digits + 1;
  }
  const uint32_t head = v / 100000000;  // 1 to 21
  const uint32_t tens = head * 103 >> 10;
  const uint64_t head_text = (tens | (uint64_t{head - tens * 10} << 8)) + 0x3030u;
  StoreText(p, head_text >> (8 * (10 - width.digits)));
  p += width.digits - 8;
  StoreText(p, EightDigits(v - head * 100000000));
  p[8] = '\n';
  return p + 9;
}

}  // namespace

void WritePrimeList(std::FILE* file, const char* name, const int32_t* table, int32_t n) {
  // Room for any line, and for the eight bytes a line's last store writes.
  constexpr std::size_t kLineRoom = 16;
  OutputBlock block = StartBlock(file, name);
  // The width of the last number written: a table of primes is in increasing order, so a
  // width serves many lines, and a number outside it finds its own.
  Width width = WidthOf(0);
  for (int32_t i = 0; i < n; ++i) {
    PutInBlock(block, kLineRoom, [&](char* p) {
      if (table[i] < 0) {
        p = std::to_chars(p, p + kLineRoom, table[i]).ptr;
        *p = '\n';
        return p + 1;
      }
      const auto v = static_cast<uint32_t>(table[i]);
      if (v < width.low || v > width.high) width = WidthOf(v);
      return PutLine(p, v, width);
    });
  }
  WriteBlock(block);
}
