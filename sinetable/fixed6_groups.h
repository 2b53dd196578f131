// The digits of the fast "%.6f" paths, FormatFixed6 and FormatFixed6Wide, and of "%d", three
// at a time from a table of the groups 000 to 999: a fraction is two groups, and a whole number
// its groups from the left, the first without its leading zeros, which is the decimal text of
// it, as "%d" and "%.6f" write one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The thousand groups of three digits, 000 to 999, in four bytes each, the last of them unused:
// the groups inside a number; then the numbers 0 to 999 as they begin a number, without leading
// zeros, in four bytes each: the digits from the first byte on, and in the last byte their
// count, 1 to 3. A number's first group is then one load and one store, and its count a load
// from the same four bytes, where the digits taken from the middle of a group would need its
// address moved by their count first. The two tables lie side by side, so that one register
// can hold the address of both.
struct Fixed6Groups {
  char inner[4 * 1000];
  char leading[4 * 1000];
};

constexpr Fixed6Groups MakeFixed6Groups() {
  Fixed6Groups groups{};
  for (int v = 0; v < 1000; ++v) {
    char* g = groups.inner + 4 * v;
    g[0] = static_cast<char>('0' + v / 100);
    g[1] = static_cast<char>('0' + v / 10 % 10);
    g[2] = static_cast<char>('0' + v % 10);
    const int length = v >= 100 ? 3 : v >= 10 ? 2 : 1;
    char* l = groups.leading + 4 * v;
    for (int d = 0; d < length; ++d) l[d] = g[3 - length + d];
    l[3] = static_cast<char>(length);
  }
  return groups;
}

inline constexpr Fixed6Groups kFixed6Groups = MakeFixed6Groups();

// Each writes four bytes, one store, and moves p past its digits alone: the byte or bytes after
// them lie within the room the caller gives, and are no part of the text. The index of a group
// is widened before it is scaled, so that the scaling is part of the load's address.
inline char* Fixed6PutGroup(char* p, uint32_t group) {
  std::memcpy(p, kFixed6Groups.inner + 4 * std::size_t{group}, 4);
  return p + 3;
}

inline char* Fixed6PutLeadingGroup(char* p, uint32_t group) {
  const char* g = kFixed6Groups.leading + 4 * std::size_t{group};
  std::memcpy(p, g, 4);
  return p + g[3];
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
  // Most whole parts of a table's reals are short, and the first test is the one they take.
  if (value < 1000) return Fixed6PutLeadingGroup(p, static_cast<uint32_t>(value));
  if (value < 1000000000) [[likely]]
    return Fixed6PutShortWhole(p, static_cast<uint32_t>(value));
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

// The text of a real's magnitude from its parts: the whole part, the point and the six
// decimals, below 10^6.
inline char* Fixed6PutMagnitude(char* p, uint64_t whole, uint32_t decimals) {
  p = Fixed6PutWhole(p, whole);
  *p++ = '.';
  return Fixed6PutSixDigits(p, decimals);
}

// The text of a real from its parts: a minus sign where minus is 1, then its magnitude.
inline char* Fixed6PutParts(char* p, uint64_t minus, uint64_t whole, uint32_t decimals) {
  *p = '-';
  p += minus;
  return Fixed6PutMagnitude(p, whole, decimals);
}
