// The digits of the fast "%.6f" formatters, FormatFixed6 and FormatFixed6Row, and of "%d",
// three at a time from a table of the groups 000 to 999: a fraction is two groups, and a whole
// number its groups from the left, the first without its leading zeros, which is the decimal
// text of it, as "%d" and "%.6f" write one.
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

// The decimal text of value, its groups from the left.
template <typename Unsigned>
char* Fixed6PutWhole(char* p, Unsigned value) {
  if (value < 1000) return Fixed6PutLeadingGroup(p, static_cast<uint32_t>(value));
  const Unsigned high = value / 1000;
  p = Fixed6PutWhole(p, high);
  return Fixed6PutGroup(p, static_cast<uint32_t>(value - high * 1000));
}
