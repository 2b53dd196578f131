// "%.6f" of a double by integer arithmetic, for the magnitudes below 2^33 that the sine table
// mostly shows, and "%d" of an Integer. Every other double (larger magnitudes, inf, nan, or any
// value on a compiler without 128-bit integers) goes to the plain twin, FormatFixed6Plain. Why
// the text is the same:
// - N, the magnitude times 10^6 rounded as "%.6f" rounds it, comes from Fixed6Scaled, whose
//   header argues it; "%.6f" writes the integer N / 10^6 and the six digits of N % 10^6;
// - the sign is written whenever the sign bit is set, as "%.6f" writes "-0.000000" for -0.0
//   and for a negative value that rounds to zero;
// - digits are taken three at a time from a table of the groups 000 to 999: the fraction is two
//   groups, and a whole number its groups from the left, the first without its leading zeros,
//   which is the decimal text of it, as "%d" and "%.6f" write one.
// The sign is arithmetic, like the rounding. The one branch left chooses how many groups a
// whole number has, which follows its magnitude, and that changes slowly along a table.
#include <bit>
#include <cstdint>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_groups.h"
#include "sinetable/fixed6_round.h"

char* FormatInteger(char* p, int32_t value) {
  *p = '-';
  p += value < 0;
  const auto bits = static_cast<uint32_t>(value);
  // The magnitude in unsigned arithmetic, where that of the smallest Integer fits too.
  return Fixed6PutWhole(p, value < 0 ? 0u - bits : bits);
}

#ifdef __SIZEOF_INT128__

char* FormatFixed6(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  if (Fixed6BiasedExponent(bits) >= kFixed6FirstPlainExponent) return FormatFixed6Plain(p, value);

  *p = '-';
  p += bits >> 63;
  const uint64_t n = Fixed6Scaled(bits);
  const uint64_t whole = n / 1000000;
  const auto fraction = static_cast<uint32_t>(n - whole * 1000000);
  p = Fixed6PutWhole(p, whole);
  *p++ = '.';
  p = Fixed6PutGroup(p, fraction / 1000);
  return Fixed6PutGroup(p, fraction % 1000);
}

#else

char* FormatFixed6(char* p, double value) { return FormatFixed6Plain(p, value); }

#endif
