// The digits of the fast "%.6f" paths, FormatFixed6 and FormatFixed6Wide, and of "%d", three
// at a time from a table of the groups 000 to 999: a fraction is two groups, and a whole number
// its groups from the left, the first without its leading zeros, which is the decimal text of
// it, as "%d" and "%.6f" write one.
#pragma once

#include <cstdint>
#include <cstring>

// The thousand groups of three digits, 000 to 999, in four bytes each: the digits, then the
// length of the group's number without leading zeros (1 for 0 to 9, 2 for 10 to 99, 3 from
// 100).
struct Fixed6Groups {
  char bytes[4 * 1000];
};

constexpr Fixed6Groups MakeFixed6Groups() {
  Fixed6Groups groups{};
  for (int v = 0; v < 1000; ++v) {
    char* g = groups.bytes + 4 * v;
    g[0] = static_cast<char>('0' + v / 100);
    g[1] = static_cast<char>('0' + v / 10 % 10);
    g[2] = static_cast<char>('0' + v % 10);
    g[3] = static_cast<char>(v >= 100 ? 3 : v >= 10 ? 2 : 1);
  }
  return groups;
}

inline constexpr Fixed6Groups kFixed6Groups = MakeFixed6Groups();

// Each writes four bytes, one store, and moves p past its digits alone: the byte or bytes after
// them lie within the room the caller gives, and are no part of the text. A group without
// leading zeros is read from where its digits begin, so its last bytes come from the next
// group, and never from past the table: the last group, 999, has no leading zero.
inline char* Fixed6PutGroup(char* p, uint32_t group) {
  std::memcpy(p, kFixed6Groups.bytes + 4 * group, 4);
  return p + 3;
}

inline char* Fixed6PutLeadingGroup(char* p, uint32_t group) {
  const char* g = kFixed6Groups.bytes + 4 * group;
  const int length = g[3];
  std::memcpy(p, g + 3 - length, 4);
  return p + length;
}

// The six digits of a value below 10^6, as two groups.
inline char* Fixed6PutSixDigits(char* p, uint32_t value) {
  p = Fixed6PutGroup(p, value / 1000);
  return Fixed6PutGroup(p, value % 1000);
}

// The nine digits of a chunk below 10^9, its three groups from 32-bit arithmetic.
inline char* Fixed6PutChunk(char* p, uint32_t chunk) {
  const uint32_t first = chunk / 1000000;
  p = Fixed6PutGroup(p, first);
  return Fixed6PutSixDigits(p, chunk - first * 1000000);
}

// The decimal text of a value below 10^9, its groups from the left, the first without its
// leading zeros.
inline char* Fixed6PutShortWhole(char* p, uint32_t value) {
  if (value < 1000) return Fixed6PutLeadingGroup(p, value);
  if (value < 1000000) {
    const uint32_t high = value / 1000;
    p = Fixed6PutLeadingGroup(p, high);
    return Fixed6PutGroup(p, value - high * 1000);
  }
  const uint32_t high = value / 1000000;
  p = Fixed6PutLeadingGroup(p, high);
  return Fixed6PutSixDigits(p, value - high * 1000000);
}

// The decimal text of value: its chunks of nine digits from the right, the first without its
// leading zeros. It has no call and no loop, and the groups of a chunk come from the chunk, not
// from a chain of divisions by 1000 through the groups before them. A 64-bit value has at most
// three chunks, and a first of at most two digits when it has three.
inline char* Fixed6PutWhole(char* p, uint64_t value) {
  if (value < 1000000000) return Fixed6PutShortWhole(p, static_cast<uint32_t>(value));
  const uint64_t high = value / 1000000000;
  const auto low = static_cast<uint32_t>(value - high * 1000000000);
  if (high < 1000000000) {
    p = Fixed6PutShortWhole(p, static_cast<uint32_t>(high));
  } else {
    const uint64_t top = high / 1000000000;
    p = Fixed6PutShortWhole(p, static_cast<uint32_t>(top));
    p = Fixed6PutChunk(p, static_cast<uint32_t>(high - top * 1000000000));
  }
  return Fixed6PutChunk(p, low);
}

// The text of a real from its parts: a minus sign where minus is 1, the whole part, the point
// and the six decimals, below 10^6.
inline char* Fixed6PutParts(char* p, uint64_t minus, uint64_t whole, uint32_t decimals) {
  *p = '-';
  p += minus;
  p = Fixed6PutWhole(p, whole);
  *p++ = '.';
  return Fixed6PutSixDigits(p, decimals);
}
