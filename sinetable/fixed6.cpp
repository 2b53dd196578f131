// "%.6f" of a double by integer arithmetic, for the magnitudes below 2^33 that the sine table
// mostly shows, and "%d" of an Integer. Every other double (larger magnitudes, inf, nan, or any
// value on a compiler without 128-bit integers) goes to the plain twin, FormatFixed6Plain. Why
// the text is the same:
// - a finite double is exactly m * 2^-k, with m < 2^53 and k read from its bits;
// - "%.6f" writes the integer N / 10^6 and the six digits of N % 10^6, where N is
//   |value| * 10^6 rounded to the nearest integer, ties to even, on that exact binary value;
// - below 2^33 the exponent gives k >= 20 and |value| * 10^6 = P / 2^k with P = m * 10^6; the
//   product P < 2^73 is exact in 128 bits;
// - with q = P >> k and h = 2^(k - 1), half a unit, N = (P + h - 1 + (q & 1)) >> k: the sum
//   carries into q exactly when the rest P - q * 2^k is above h, or is h itself (an exact tie)
//   and q is odd, which is rounding to nearest, ties to even; it stays below 2^127;
// - for k >= 74, P lies below 2^(k - 1), under half a unit of the sixth decimal, so N = 0; k is
//   taken as 127 when it is larger, which keeps every shift within 128 bits and P below half a
//   unit, so N stays 0;
// - N < 2^33 * 10^6 < 2^53 fits 64 bits;
// - the sign is written whenever the sign bit is set, as "%.6f" writes "-0.000000" for -0.0
//   and for a negative value that rounds to zero;
// - digits are taken three at a time from a table of the groups 000 to 999: the fraction is two
//   groups, and a whole number its groups from the left, the first without its leading zeros,
//   which is the decimal text of it, as "%d" and "%.6f" write one.
// The rounding follows the lowest bits of a value, so a branch on it would go either way at
// random: here it is arithmetic, and so is the sign. The one branch left chooses how many
// groups a whole number has, which follows its magnitude, and that changes slowly along a table.
#include <bit>
#include <cstdint>
#include <cstring>

#include "sinetable/fixed6.h"

namespace {

// The thousand groups of three digits, 000 to 999, in four bytes each: the digits, then the
// length of the group's number without leading zeros (1 for 0 to 9, 2 for 10 to 99, 3 from
// 100).
struct Groups {
  char bytes[4 * 1000];
};

constexpr Groups MakeGroups() {
  Groups groups{};
  for (int v = 0; v < 1000; ++v) {
    char* g = groups.bytes + 4 * v;
    g[0] = static_cast<char>('0' + v / 100);
    g[1] = static_cast<char>('0' + v / 10 % 10);
    g[2] = static_cast<char>('0' + v % 10);
    g[3] = static_cast<char>(v >= 100 ? 3 : v >= 10 ? 2 : 1);
  }
  return groups;
}

constexpr Groups kGroups = MakeGroups();

// Each writes four bytes, one store, and moves p past its digits alone: the byte or bytes after
// them lie within the room the caller gives, and are no part of the text. A group without
// leading zeros is read from where its digits begin, so its last bytes come from the next
// group, and never from past the table: the last group, 999, has no leading zero.
char* PutGroup(char* p, uint32_t group) {
  std::memcpy(p, kGroups.bytes + 4 * group, 4);
  return p + 3;
}

char* PutLeadingGroup(char* p, uint32_t group) {
  const char* g = kGroups.bytes + 4 * group;
  const int length = g[3];
  std::memcpy(p, g + 3 - length, 4);
  return p + length;
}

// The decimal text of value, its groups from the left.
template <typename Unsigned>
char* PutWhole(char* p, Unsigned value) {
  if (value < 1000) return PutLeadingGroup(p, static_cast<uint32_t>(value));
  const Unsigned high = value / 1000;
  p = PutWhole(p, high);
  return PutGroup(p, static_cast<uint32_t>(value - high * 1000));
}

}  // namespace

char* FormatInteger(char* p, int32_t value) {
  *p = '-';
  p += value < 0;
  const auto bits = static_cast<uint32_t>(value);
  // The magnitude in unsigned arithmetic, where that of the smallest Integer fits too.
  return PutWhole(p, value < 0 ? 0u - bits : bits);
}

#ifdef __SIZEOF_INT128__

namespace {

__extension__ typedef unsigned __int128 Uint128;

// The biased exponent from which on the magnitude is 2^33 or more, inf or nan.
constexpr unsigned kFirstPlainExponent = 1023 + 33;

// N, the magnitude times 10^6 rounded to nearest, ties to even, for a biased exponent below
// kFirstPlainExponent.
uint64_t Scaled(uint64_t bits, unsigned biased) {
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  // A subnormal (biased exponent 0) has no hidden bit, and the exponent of the smallest normal.
  const uint64_t m = (bits & (kHidden - 1)) | (biased != 0 ? kHidden : 0);
  const unsigned exact_k = 1075 - biased - (biased == 0);
  const unsigned k = exact_k < 127 ? exact_k : 127;
  const Uint128 product = static_cast<Uint128>(m) * 1000000u;
  const Uint128 half = Uint128{1} << (k - 1);
  const auto odd = static_cast<uint64_t>(product >> k) & 1;
  return static_cast<uint64_t>((product + (half - 1) + odd) >> k);
}

}  // namespace

char* FormatFixed6(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  if (biased >= kFirstPlainExponent) return FormatFixed6Plain(p, value);

  *p = '-';
  p += bits >> 63;
  const uint64_t n = Scaled(bits, biased);
  const uint64_t whole = n / 1000000;
  const auto fraction = static_cast<uint32_t>(n - whole * 1000000);
  p = PutWhole(p, whole);
  *p++ = '.';
  p = PutGroup(p, fraction / 1000);
  return PutGroup(p, fraction % 1000);
}

#else

char* FormatFixed6(char* p, double value) { return FormatFixed6Plain(p, value); }

#endif
