// The rounding that both fast "%.6f" formatters share, FormatFixed6 of one value and
// FormatFixed6Row of a row: a double below 2^33 in magnitude times 10^6, rounded to the nearest
// integer, ties to even, by integer arithmetic. Why it is the number "%.6f" writes:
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
// - N < 2^33 * 10^6 < 2^53 fits 64 bits.
// The rounding follows the lowest bits of a value, so a branch on it would go either way at
// random: here it is arithmetic.
#pragma once

#include <cstdint>

#ifdef __SIZEOF_INT128__

__extension__ typedef unsigned __int128 Fixed6Uint128;

// The biased exponent from which on the magnitude is 2^33 or more, inf or nan: those values are
// the plain twin's.
inline constexpr unsigned kFixed6FirstPlainExponent = 1023 + 33;

inline unsigned Fixed6BiasedExponent(uint64_t bits) {
  return static_cast<unsigned>(bits >> 52) & 0x7ffu;
}

// r * 10^6 / 2^k rounded to nearest, ties to even, for r < 2^53 and k >= 1: the argument above
// with r in the place of m. The caller keeps the result within 64 bits: Fixed6Scaled by k >= 20,
// FormatFixed6Row by a rest r < 2^k, whose result is at most 10^6.
inline uint64_t Fixed6Round(uint64_t r, unsigned exact_k) {
  const unsigned k = exact_k < 127 ? exact_k : 127;
  const Fixed6Uint128 product = static_cast<Fixed6Uint128>(r) * 1000000u;
  const Fixed6Uint128 half = Fixed6Uint128{1} << (k - 1);
  const auto odd = static_cast<uint64_t>(product >> k) & 1;
  return static_cast<uint64_t>((product + (half - 1) + odd) >> k);
}

// The significand m of the double whose bits are given, with the hidden bit; and k such that
// its magnitude is m * 2^-k, which is negative for a magnitude of 2^53 or more.
inline uint64_t Fixed6Significand(uint64_t bits) {
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  // A subnormal (biased exponent 0) has no hidden bit, and the exponent of the smallest normal.
  return (bits & (kHidden - 1)) | (Fixed6BiasedExponent(bits) != 0 ? kHidden : 0);
}

inline int Fixed6Exponent(uint64_t bits) {
  const auto biased = static_cast<int>(Fixed6BiasedExponent(bits));
  return 1075 - biased - (biased == 0);
}

// N, the magnitude times 10^6 rounded to nearest, ties to even, of the double whose bits are
// given, for a biased exponent below kFixed6FirstPlainExponent, where k >= 20.
inline uint64_t Fixed6Scaled(uint64_t bits) {
  return Fixed6Round(Fixed6Significand(bits), static_cast<unsigned>(Fixed6Exponent(bits)));
}

#endif
