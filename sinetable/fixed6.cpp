// "%.6f" of a double by integer arithmetic, for the magnitudes below 2^33 that the sine table
// mostly shows. Everything else (larger magnitudes, inf, nan, or any value on a compiler
// without 128-bit integers) goes to the plain twin, FormatFixed6Plain. Why the text is the
// same:
// - a finite double is exactly m * 2^-k, with m < 2^53 and k read from its bits;
// - "%.6f" writes the integer N / 10^6 and the six digits of N % 10^6, where N is
//   |value| * 10^6 rounded to the nearest integer, ties to even, on that exact binary value;
// - below 2^33 the exponent gives k >= 20 and |value| * 10^6 = m * 10^6 / 2^k; the product
//   m * 10^6 < 2^73 is exact in 128 bits, its quotient by 2^k is N before rounding and the
//   remainder decides the rounding: up when it is above 2^(k - 1), or equal to it (an exact tie)
//   and the quotient is odd;
// - for k >= 74 the product lies below 2^(k - 1), under half a unit of the sixth decimal, so
//   N = 0;
// - N < 2^33 * 10^6 < 2^53 fits 64 bits;
// - the sign is written whenever the sign bit is set, as "%.6f" writes "-0.000000" for -0.0
//   and for a negative value that rounds to zero.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "sinetable/fixed6.h"

#ifdef __SIZEOF_INT128__

namespace {

__extension__ typedef unsigned __int128 Uint128;

// The biased exponent from which on the magnitude is 2^33 or more, inf or nan.
constexpr unsigned kFirstPlainExponent = 1023 + 33;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* PutPair(char* p, uint32_t pair) {
  std::memcpy(p, kDigitPairs + 2 * pair, 2);
  return p + 2;
}

}  // namespace

char* FormatFixed6(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  if (biased >= kFirstPlainExponent) return FormatFixed6Plain(p, value);

  if (bits >> 63) *p++ = '-';
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  const uint64_t m = biased == 0 ? bits & (kHidden - 1) : (bits & (kHidden - 1)) | kHidden;
  const unsigned k = biased == 0 ? 1074 : 1075 - biased;

  uint64_t n = 0;
  if (k < 74) {
    const Uint128 product = static_cast<Uint128>(m) * 1000000u;
    n = static_cast<uint64_t>(product >> k);
    const Uint128 rest = product & ((Uint128{1} << k) - 1);
    const Uint128 half = Uint128{1} << (k - 1);
    n += rest > half || (rest == half && (n & 1) != 0);
  }

  const uint64_t whole = n / 1000000;
  const auto fraction = static_cast<uint32_t>(n - whole * 1000000);
  p = std::to_chars(p, p + 10, whole).ptr;
  *p++ = '.';
  p = PutPair(p, fraction / 10000);
  p = PutPair(p, fraction / 100 % 100);
  return PutPair(p, fraction % 100);
}

#else

char* FormatFixed6(char* p, double value) { return FormatFixed6Plain(p, value); }

#endif
