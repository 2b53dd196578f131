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
// random: here it is arithmetic, and so is the carry.
#pragma once

#include <cstdint>

#ifdef __SIZEOF_INT128__

__extension__ typedef unsigned __int128 Fixed6Uint128;

// The hidden bit of a normal double's significand.
inline constexpr uint64_t kFixed6Hidden = uint64_t{1} << 52;

inline unsigned Fixed6BiasedExponent(uint64_t bits) {
  return static_cast<unsigned>(bits >> 52) & 0x7ffu;
}

// The numbers that the text of a real's magnitude is made of.
struct Fixed6Parts {
  uint64_t whole;
  uint32_t decimals;  // below 10^6
};

// Inlined, so that its parts stay in registers: a call would return them through memory.
[[gnu::always_inline]] inline Fixed6Parts Fixed6Round(uint64_t whole, uint64_t fraction) {
  const Fixed6Uint128 product = static_cast<Fixed6Uint128>(fraction) * 1000000u;
  const auto units = static_cast<uint64_t>(product >> 64);
  const Fixed6Uint128 bump = (uint64_t{1} << 63) - 1 + (units & 1);
  const auto rounded = static_cast<uint64_t>((product + bump) >> 64);
  const uint64_t carry = rounded == 1000000;
  return {whole + carry, static_cast<uint32_t>(rounded - carry * 1000000)};
}

#endif
