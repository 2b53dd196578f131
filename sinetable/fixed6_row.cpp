// A row of the sine table, its index and four reals, with the rounding of all four reals done
// before any of them is stored, so that the position of each in the row waits for the others'
// lengths through the stores of their digits and not through their arithmetic. Reals below 2^64
// in magnitude are rounded here; a row with a larger one, inf or nan, or any row on a compiler
// without 128-bit integers, is written by FormatFixed6 field after field, which hands such reals
// to the plain twin. Why the text of the other rows is what "%.6f" writes:
// - a finite double is exactly m * 2^-k, m < 2^53; below 2^64 in magnitude, k >= -11;
// - "%.6f" writes W = floor(|value|) and F, the six decimals of |value| rounded to nearest, ties
//   to even, where a fraction that rounds up to 1 adds one to W and leaves F = 0;
// - for k <= 0 the magnitude is the integer m * 2^-k < 2^64, so W is that, the rest is 0 and
//   F = 0 (Fixed6Round is given k = 1 there, which rounds 0 to 0);
// - for k > 0, W = m >> k (0 from k = 53 on, since m < 2^53, so the shift is held to 63) and the
//   rest r = m - W * 2^k < 2^53 is the fraction r / 2^k; the six decimals are r * 10^6 / 2^k
//   rounded, which Fixed6Round gives by the argument of its header. Its ties go to the even
//   one of W * 10^6 + floor(r * 10^6 / 2^k), whose parity is that of the second term, since
//   10^6 is even: so they go as those of the whole number N that FormatFixed6 rounds;
// - a rounded fraction of 10^6 is the carry into W; W + 1 still fits 64 bits, as a carry needs
//   a fraction, so W < 2^53;
// - the sign is written whenever the sign bit is set, as "%.6f" writes "-0.000000" for -0.0
//   and for a negative value that rounds to zero;
// - the digits come from the groups of sinetable/fixed6_groups.h, as in FormatFixed6, a whole
//   part of ten digits or more by its chunks of nine, which are its digits from the right in
//   nines, each chunk's three groups from 32-bit arithmetic.
// Everything but two choices is arithmetic, without a branch: whether a row goes field after
// field, and the count of groups of a whole part, which follows its magnitude; both change
// slowly along a table.
#include <bit>
#include <cstdint>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_groups.h"
#include "sinetable/fixed6_round.h"

namespace {

// The row field after field: the way every row is written where its reals cannot all be rounded
// here.
char* FieldAfterField(char* p, int32_t index, const double (&values)[4]) {
  p = FormatInteger(p, index);
  for (const double value : values) {
    *p++ = '\t';
    p = FormatFixed6(p, value);
  }
  *p++ = '\n';
  return p;
}

}  // namespace

#ifdef __SIZEOF_INT128__

namespace {

// The biased exponent from which on the magnitude is 2^64 or more, inf or nan.
constexpr unsigned kFirstFieldAfterField = 1023 + 64;

// The numbers that the text of one real is made of.
struct Parts {
  uint64_t whole;
  uint32_t decimals_high;  // the first three decimals
  uint32_t decimals_low;   // the last three
  uint32_t minus;          // 1 when the text begins with a minus sign
};

// Inlined, so that the four reals are rounded side by side in registers: a call would return
// its result through memory.
[[gnu::always_inline]] inline Parts PartsOf(uint64_t bits) {
  const uint64_t m = Fixed6Significand(bits);
  const int k = Fixed6Exponent(bits);
  const auto right = static_cast<unsigned>(k <= 0 ? 0 : k < 63 ? k : 63);
  const auto left = static_cast<unsigned>(k < 0 ? -k : 0);
  const uint64_t high = m >> right;
  const uint64_t rest = m - (high << right);
  const uint64_t rounded = Fixed6Round(rest, k > 0 ? static_cast<unsigned>(k) : 1);
  const uint64_t carry = rounded == 1000000;
  const auto decimals = static_cast<uint32_t>(rounded - carry * 1000000);
  return {(high << left) + carry, decimals / 1000, decimals % 1000,
          static_cast<uint32_t>(bits >> 63)};
}

// The nine digits of a chunk below 10^9, its three groups from 32-bit arithmetic that does not
// wait for the chunk before it.
char* PutChunk(char* p, uint32_t chunk) {
  const uint32_t first = chunk / 1000000;
  const uint32_t rest = chunk - first * 1000000;
  p = Fixed6PutGroup(p, first);
  p = Fixed6PutGroup(p, rest / 1000);
  return Fixed6PutGroup(p, rest % 1000);
}

// The decimal text of a whole part: its chunks of nine digits from the left, the first without
// its leading zeros. A whole part of 2^64 or less has at most three chunks, and a first of at
// most two digits when it has three.
char* PutWholePart(char* p, uint64_t whole) {
  if (whole < 1000000000) return Fixed6PutWhole(p, static_cast<uint32_t>(whole));
  const uint64_t high = whole / 1000000000;
  const auto low = static_cast<uint32_t>(whole - high * 1000000000);
  if (high < 1000000000) {
    p = Fixed6PutWhole(p, static_cast<uint32_t>(high));
  } else {
    const uint64_t top = high / 1000000000;
    p = Fixed6PutWhole(p, static_cast<uint32_t>(top));
    p = PutChunk(p, static_cast<uint32_t>(high - top * 1000000000));
  }
  return PutChunk(p, low);
}

// Left to the compiler to inline or not: forced inline, four copies of it made the million rows
// of small reals a tenth slower on AMD Zen 5.
char* Put(char* p, const Parts& parts, char separator) {
  *p = '-';
  p += parts.minus;
  p = PutWholePart(p, parts.whole);
  *p++ = '.';
  p = Fixed6PutGroup(p, parts.decimals_high);
  p = Fixed6PutGroup(p, parts.decimals_low);
  *p++ = separator;
  return p;
}

}  // namespace

char* FormatFixed6Row(char* p, int32_t index, double first, double second, double third,
                      double fourth) {
  const uint64_t bits[4] = {std::bit_cast<uint64_t>(first), std::bit_cast<uint64_t>(second),
                            std::bit_cast<uint64_t>(third), std::bit_cast<uint64_t>(fourth)};
  bool field_after_field = false;
  for (const uint64_t b : bits)
    field_after_field |= Fixed6BiasedExponent(b) >= kFirstFieldAfterField;
  if (field_after_field) return FieldAfterField(p, index, {first, second, third, fourth});

  const Parts parts[4] = {PartsOf(bits[0]), PartsOf(bits[1]), PartsOf(bits[2]), PartsOf(bits[3])};
  p = FormatInteger(p, index);
  *p++ = '\t';
  p = Put(p, parts[0], '\t');
  p = Put(p, parts[1], '\t');
  p = Put(p, parts[2], '\t');
  return Put(p, parts[3], '\n');
}

#else

char* FormatFixed6Row(char* p, int32_t index, double first, double second, double third,
                      double fourth) {
  return FieldAfterField(p, index, {first, second, third, fourth});
}

#endif
