// The extended precision of the sine table: a 64-bit significand, an exponent of 15 bits and
// rounding to nearest, ties to even, after every operation. That is the x87 extended format,
// which is what long double is on x86 Linux; elsewhere long double is another format (113 bits
// on aarch64, 53 on armhf) and would print other digits, so there, and in the plain variant of
// sinetable, the same operations run on SoftExtended, the format carried out in integer
// arithmetic: 64-bit words, and 128-bit values made of two of them.
//
// Why SoftExtended gives the very results of the x87 unit: every operation first forms its
// exact result, or one that differs from it only below the rounding position:
// - a product of two 64-bit significands is exact in 128 bits;
// - a sum lines the smaller operand up beneath the larger with 62 spare bits below both, so
//   that nothing is lost unless the exponents lie more than 62 apart; then the result keeps
//   at least 124 bits, and the bits shifted out only ever decide between "exactly" and "a
//   little more", which one sticky bit at the bottom records;
// - a quotient is carried, bit by bit, at least two bits past the 64 it needs, and a
//   remainder that is not zero sets the sticky bit.
// One rounding routine then rounds that value to nearest-even, at the precision and with the
// exponent range of the target (extended, double or float), subnormals and overflow included.
// Rounding a value that is exact, or exact but for a sticky bit at least two places below the
// last kept bit, once, is what IEEE 754 asks for and what the x87 unit does with its
// precision set to 64 bits, the Linux default. Infinities, zeros and their signs follow the
// same standard; not-a-number results follow the x87 rules (its default not-a-number, and of
// two not-a-number operands the one with the larger significand, the positive one on a tie).
#pragma once

#include <cstdint>

#include "common/processor.h"

// A value in the memory layout of the x87 extended format.
struct SoftExtended {
  uint64_t significand;    // with the integer bit, bit 63, stored as the format stores it
  uint16_t sign_exponent;  // the sign in bit 15, then the exponent biased by 16383
};

// Exact conversions into the format.
SoftExtended SoftWiden(float x);
SoftExtended SoftWiden(double x);
SoftExtended SoftWiden(int32_t x);

// The four operations, each rounded once to the format.
SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);

// Rounded once to the narrower formats.
float RoundToFloat(SoftExtended x);
double RoundToDouble(SoftExtended x);

// The arithmetic the table computes in, the entries of a table chosen while compiling (see
// common/processor.h), best first: the x87 unit's own, where long double is its format, and
// SoftExtended, which every processor runs. Each entry names its type and the moves into it and
// out of it; the functions of the table are written once over them (table.cpp).
struct X87Arithmetic {
  static constexpr const char* kName = "x87";
  static constexpr bool kUsable = SMALLTOOLS_X87_LONG_DOUBLE;
  using Type = long double;
  static Type Widen(float x) { return x; }
  static Type Widen(double x) { return x; }
  static Type Widen(int32_t x) { return static_cast<long double>(x); }
  static float RoundToFloat(Type x) { return static_cast<float>(x); }
  static double RoundToDouble(Type x) { return static_cast<double>(x); }
};

struct SoftArithmetic {
  static constexpr const char* kName = "soft";
  static constexpr bool kUsable = true;
  using Type = SoftExtended;
  static Type Widen(float x) { return SoftWiden(x); }
  static Type Widen(double x) { return SoftWiden(x); }
  static Type Widen(int32_t x) { return SoftWiden(x); }
  static float RoundToFloat(Type x) { return ::RoundToFloat(x); }
  static double RoundToDouble(Type x) { return ::RoundToDouble(x); }
};

using ExtendedArithmetics = EntryList<X87Arithmetic, SoftArithmetic>;

// The arithmetic of the programs: the first of them that this build can compute in.
using ExtendedArithmetic = FirstUsableOf<ExtendedArithmetics>::Type;
