// The rounding that both fast "%.6f" paths share, FormatFixed6 below 2^33 and FormatFixed6Wide
// from there to 2^64: a real given as its whole part W and its fraction F / 2^64, both exact, and
// the six decimals of the fraction rounded to nearest, ties to even, with the carry into W. Why
// they are the numbers "%.6f" writes:
// - "%.6f" writes the integer N / 10^6 and the six digits of N % 10^6, where N is |value| * 10^6
//   rounded to the nearest integer, ties to even, on the exact binary value;
// - |value| * 10^6 = W * 10^6 + F * 10^6 / 2^64, and F * 10^6 = H * 2^64 + L exactly in 128 bits,
//   with H < 10^6: the fraction gives H units and L / 2^64 of a unit more;
// - adding 2^63 - 1 + (H & 1) to L carries into H exactly when L / 2^64 is above one half, or is
//   one half (a tie) and H is odd; since 10^6 is even, N has the parity of H, so that is
//   rounding to nearest, ties to even;
// - a rounded fraction of 10^6 is a carry into W and leaves six zeros. The callers keep W + 1
//   within 64 bits.
// The rounding follows the lowest bits of a value, so a branch on it would go either way at
// random: here it is arithmetic. The carry is a branch: it needs a fraction within 5e-7 of 1,
// which a table's reals seldom have, so the branch is almost never taken and almost never
// mispredicted, and it costs less than the multiply and subtract of an arithmetic carry.
//
// The 128-bit values are the compiler's unsigned __int128 where it has one. The tests' emulated
// build of the fast paths (SMALLTOOLS_FIXED6_EMULATED, sinetable/fixed6_emulated.h) makes them of
// two 64-bit halves instead, so that the same paths run where the compiler has no 128-bit
// integers, and puts everything in a namespace of its own, apart from the native functions.
// Only a product of 64 by 32 bits, a sum of a 128-bit and a 64-bit value and the high half are
// needed: with a = ah * 2^32 + al, a * b = ah * b * 2^32 + al * b, both products below 2^52,
// and the low half of a sum carries into the high half exactly when it wraps.
#pragma once

#include <cstdint>

#include "common/processor.h"

#if SMALLTOOLS_INT128 || defined(SMALLTOOLS_FIXED6_EMULATED)

#ifdef SMALLTOOLS_FIXED6_EMULATED
namespace row_formatters_emulated {

struct Fixed6Uint128 {
  uint64_t high, low;
};

[[gnu::always_inline]] inline Fixed6Uint128 Fixed6Times(uint64_t a, uint32_t b) {
  const uint64_t low_product = (a & 0xffffffffu) * b;
  const uint64_t high_product = (a >> 32) * b;
  const uint64_t low = low_product + (high_product << 32);
  return {(high_product >> 32) + (low < low_product), low};
}

[[gnu::always_inline]] inline Fixed6Uint128 Fixed6Plus(Fixed6Uint128 a, uint64_t b) {
  const uint64_t low = a.low + b;
  return {a.high + (low < b), low};
}

[[gnu::always_inline]] inline uint64_t Fixed6High(Fixed6Uint128 a) { return a.high; }
#else
__extension__ typedef unsigned __int128 Fixed6Uint128;

[[gnu::always_inline]] inline Fixed6Uint128 Fixed6Times(uint64_t a, uint32_t b) {
  return static_cast<Fixed6Uint128>(a) * b;
}

[[gnu::always_inline]] inline Fixed6Uint128 Fixed6Plus(Fixed6Uint128 a, uint64_t b) {
  return a + b;
}

[[gnu::always_inline]] inline uint64_t Fixed6High(Fixed6Uint128 a) {
  return static_cast<uint64_t>(a >> 64);
}
#endif

// The hidden bit of a normal double's significand.
inline constexpr uint64_t kFixed6Hidden = uint64_t{1} << 52;

// The sign bit shifted out, not masked off: two instructions, with no mask to load.
inline unsigned Fixed6BiasedExponent(uint64_t bits) {
  return static_cast<unsigned>((bits << 1) >> 53);
}

// The numbers that the text of a real's magnitude is made of.
struct Fixed6Parts {
  uint64_t whole;
  uint32_t decimals;  // below 10^6
};

// Inlined, so that its parts stay in registers: a call would return them through memory.
[[gnu::always_inline]] inline Fixed6Parts Fixed6Round(uint64_t whole, uint64_t fraction) {
  const Fixed6Uint128 product = Fixed6Times(fraction, 1000000u);
  const uint64_t units = Fixed6High(product);
  const uint64_t bump = (uint64_t{1} << 63) - 1 + (units & 1);
  const uint64_t rounded = Fixed6High(Fixed6Plus(product, bump));
  if (rounded == 1000000) [[unlikely]]
    return {whole + 1, 0};
  return {whole, static_cast<uint32_t>(rounded)};
}

#ifdef SMALLTOOLS_FIXED6_EMULATED
}  // namespace row_formatters_emulated
#endif

#endif
