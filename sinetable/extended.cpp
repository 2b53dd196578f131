#include "sinetable/extended.h"

#include <bit>
#include <utility>

namespace {

// A 128-bit unsigned integer as two 64-bit words, with the few operations the format needs.
// It is made of 64-bit arithmetic alone, so that the type builds on 32-bit targets too.
struct Wide {
  uint64_t hi;
  uint64_t lo;
};

bool IsZero(Wide x) { return (x.hi | x.lo) == 0; }
bool Less(Wide a, Wide b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
bool Equal(Wide a, Wide b) { return a.hi == b.hi && a.lo == b.lo; }
Wide Add(Wide a, Wide b) { return {a.hi + b.hi + (a.lo + b.lo < a.lo), a.lo + b.lo}; }
Wide Subtract(Wide a, Wide b) { return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo}; }

// The position of the highest one; x is not zero.
int TopBit(Wide x) { return x.hi ? 127 - std::countl_zero(x.hi) : 63 - std::countl_zero(x.lo); }

// Bit n, and whether any bit below n is a one, for 0 <= n < 128.
bool Bit(Wide x, int n) { return ((n < 64 ? x.lo >> n : x.hi >> (n - 64)) & 1) != 0; }
bool AnyBelow(Wide x, int n) {
  if (n == 0) return false;
  if (n < 64) return (x.lo << (64 - n)) != 0;
  return x.lo != 0 || (n > 64 && (x.hi << (128 - n)) != 0);
}

// x shifted left or right by n, for 0 <= n < 128.
Wide ShiftLeft(Wide x, int n) {
  if (n == 0) return x;
  if (n < 64) return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
  return {x.lo << (n - 64), 0};
}
Wide ShiftRight(Wide x, int n) {
  if (n == 0) return x;
  if (n < 64) return {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
  return {0, x.hi >> (n - 64)};
}

// x shifted right by any n, with a one in bit 0 when any bit that fell out was a one.
Wide ShiftRightSticky(Wide x, int n) {
  if (n >= 128) return {0, IsZero(x) ? 0u : 1u};
  Wide shifted = ShiftRight(x, n);
  if (AnyBelow(x, n)) shifted.lo |= 1;
  return shifted;
}

// The full product of two 64-bit numbers, from four products of their 32-bit halves.
Wide Multiply(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
  const uint64_t low = a0 * b0, cross1 = a0 * b1, cross2 = a1 * b0;
  const uint64_t middle = (low >> 32) + (cross1 & 0xffffffff) + (cross2 & 0xffffffff);
  return {a1 * b1 + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
          (middle << 32) | (low & 0xffffffff)};
}

// A binary format by the numbers rounding needs: the significand bits, with the leading one,
// and the lowest and highest exponent of the leading bit of a normal value.
struct Format {
  int precision;
  int min_exponent;
  int max_exponent;
};

constexpr Format kExtended{64, -16382, 16383};
constexpr Format kDouble{53, -1022, 1023};
constexpr Format kFloat{24, -126, 127};

constexpr int kExtendedBias = 16383;
constexpr uint16_t kSignBit = 0x8000;
constexpr uint16_t kMaxField = 0x7fff;  // the exponent field of infinities and not-a-numbers
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 62;

// The x87 default not-a-number, the result of an invalid operation.
constexpr SoftExtended kDefaultNaN{kIntegerBit | kQuietBit, kSignBit | kMaxField};

enum class Kind { kZero, kFinite, kInfinite, kNaN };

// A value taken apart: for a finite one, significand * 2^exponent with bit 63 of the
// significand set, subnormals included.
struct Parts {
  Kind kind;
  bool negative;
  int exponent;
  uint64_t significand;
};

Parts Unpack(SoftExtended x) {
  const bool negative = (x.sign_exponent & kSignBit) != 0;
  const int field = x.sign_exponent & kMaxField;
  if (field == kMaxField) {
    const bool infinite = (x.significand << 1) == 0;
    return {infinite ? Kind::kInfinite : Kind::kNaN, negative, 0, x.significand};
  }
  if (x.significand == 0) return {Kind::kZero, negative, 0, 0};
  // A subnormal has the exponent of the smallest normal value and no integer bit.
  const int shift = std::countl_zero(x.significand);
  const int exponent = (field == 0 ? 1 : field) - kExtendedBias - 63 - shift;
  return {Kind::kFinite, negative, exponent, x.significand << shift};
}

SoftExtended Signed(bool negative, uint16_t field, uint64_t significand) {
  return {significand, static_cast<uint16_t>((negative ? kSignBit : 0) | field)};
}

SoftExtended Infinity(bool negative) { return Signed(negative, kMaxField, kIntegerBit); }
SoftExtended Zero(bool negative) { return Signed(negative, 0, 0); }

// A value rounded to a format: significand * 2^exponent, where the significand has at most
// precision bits and has all of them unless the value is subnormal or zero; or an overflow.
struct Rounded {
  bool overflow;
  int exponent;
  uint64_t significand;
};

// Rounds the non-zero value significand * 2^exponent to nearest-even in format f. Where the
// caller's significand is not exact, its bit 0 is a sticky bit at least two places below the
// rounding position, which then never sees an exact tie.
Rounded Round(Wide significand, int exponent, Format f) {
  const int leading = exponent + TopBit(significand);
  // The weight of the last kept bit: precision bits below the leading one, but never finer
  // than that of the smallest subnormal.
  int quantum = leading - (f.precision - 1);
  if (quantum < f.min_exponent - (f.precision - 1)) quantum = f.min_exponent - (f.precision - 1);
  const int shift = quantum - exponent;

  uint64_t kept = 0;
  bool carry = false;
  if (shift <= 0) {
    kept = ShiftLeft(significand, -shift).lo;  // exact: the value has fewer bits than the format
  } else if (shift <= 128) {
    kept = shift < 128 ? ShiftRight(significand, shift).lo : 0;
    // Up when the first dropped bit is a one and either a later one is, or the kept part is
    // odd: more than half, or exactly half with the tie going to the even neighbour.
    if (Bit(significand, shift - 1) && (AnyBelow(significand, shift - 1) || (kept & 1))) {
      ++kept;
      carry = f.precision == 64 ? kept == 0 : (kept >> f.precision) != 0;
    }
  }
  if (carry) {  // rounded up to the next power of two
    kept = f.precision == 64 ? kIntegerBit : kept >> 1;
    ++quantum;
  }
  const bool normal = (kept >> (f.precision - 1)) != 0;
  if (normal && quantum + f.precision - 1 > f.max_exponent) return {true, 0, 0};
  return {false, quantum, kept};
}

SoftExtended RoundToExtended(bool negative, Wide significand, int exponent) {
  const Rounded r = Round(significand, exponent, kExtended);
  if (r.overflow) return Infinity(negative);
  if (r.significand == 0) return Zero(negative);
  const bool normal = (r.significand & kIntegerBit) != 0;
  const int field = normal ? r.exponent + 63 + kExtendedBias : 0;
  return Signed(negative, static_cast<uint16_t>(field), r.significand);
}

// The bits of a float or double, of format f, rounded from x. The fraction field holds the
// significand but for its leading bit; the exponent is biased by the largest one.
template <typename Bits>
Bits RoundToBinary(SoftExtended x, Format f) {
  constexpr int kWidth = static_cast<int>(sizeof(Bits)) * 8;
  const int fraction_bits = f.precision - 1;
  const int bias = f.max_exponent;
  const Parts p = Unpack(x);
  const Bits sign = Bits{p.negative} << (kWidth - 1);
  const Bits max_field = (Bits{1} << (kWidth - 1 - fraction_bits)) - 1;
  const Bits infinity = sign | (max_field << fraction_bits);
  switch (p.kind) {
    case Kind::kZero:
      return sign;
    case Kind::kInfinite:
      return infinity;
    case Kind::kNaN: {
      // The leading fraction bits carry over, and the result is always quiet.
      const Bits fraction =
          static_cast<Bits>((p.significand & ~kIntegerBit) >> (63 - fraction_bits));
      return infinity | fraction | (Bits{1} << (fraction_bits - 1));
    }
    case Kind::kFinite:
      break;
  }
  const Rounded r = Round({0, p.significand}, p.exponent, f);
  if (r.overflow) return infinity;
  const bool normal = (r.significand >> fraction_bits) != 0;
  const Bits field = normal ? static_cast<Bits>(r.exponent + fraction_bits + bias) : 0;
  const Bits fraction = static_cast<Bits>(r.significand) & ((Bits{1} << fraction_bits) - 1);
  return sign | (field << fraction_bits) | fraction;
}

// A float or double in the format, exactly: its fraction bits, its biased exponent field.
SoftExtended WidenBinary(bool negative, int field, int max_field, uint64_t fraction,
                         int fraction_bits, int bias) {
  if (field == max_field) {
    if (fraction == 0) return Infinity(negative);
    // A signalling not-a-number is made quiet, as loading it into the x87 unit does.
    return Signed(negative, kMaxField,
                  kIntegerBit | kQuietBit | (fraction << (63 - fraction_bits)));
  }
  if (field == 0 && fraction == 0) return Zero(negative);
  const uint64_t significand = field == 0 ? fraction : fraction | (uint64_t{1} << fraction_bits);
  const int exponent = (field == 0 ? 1 : field) - bias - fraction_bits;
  return RoundToExtended(negative, {0, significand}, exponent);  // exact: it has at most 53 bits
}

// The result of an operation with a not-a-number operand: the one with the larger significand,
// the positive one of two equal, made quiet. A signalling one has the quiet bit clear, so a
// quiet operand always wins over a signalling one.
SoftExtended PropagateNaN(SoftExtended a, const Parts& pa, SoftExtended b, const Parts& pb) {
  SoftExtended pick = b;
  if (pa.kind == Kind::kNaN && pb.kind == Kind::kNaN) {
    if (a.significand > b.significand || (a.significand == b.significand && !pa.negative)) pick = a;
  } else if (pa.kind == Kind::kNaN) {
    pick = a;
  }
  pick.significand |= kQuietBit;
  return pick;
}

SoftExtended AddOrSubtract(SoftExtended a, SoftExtended b, bool negate_b) {
  Parts pa = Unpack(a);
  Parts pb = Unpack(b);
  if (pa.kind == Kind::kNaN || pb.kind == Kind::kNaN) return PropagateNaN(a, pa, b, pb);
  pb.negative = pb.negative != negate_b;
  if (pa.kind == Kind::kInfinite || pb.kind == Kind::kInfinite) {
    if (pa.kind == Kind::kInfinite && pb.kind == Kind::kInfinite && pa.negative != pb.negative)
      return kDefaultNaN;
    return Infinity(pa.kind == Kind::kInfinite ? pa.negative : pb.negative);
  }
  if (pa.kind == Kind::kZero && pb.kind == Kind::kZero) return Zero(pa.negative && pb.negative);
  if (pb.kind == Kind::kZero) return a;
  if (pa.kind == Kind::kZero)
    return Signed(pb.negative, b.sign_exponent & kMaxField, b.significand);

  if (pa.exponent < pb.exponent) std::swap(pa, pb);
  // The larger operand stands at bits 62 to 125, the smaller one beneath it.
  const Wide wa = ShiftLeft({0, pa.significand}, 62);
  const Wide wb = ShiftRightSticky(ShiftLeft({0, pb.significand}, 62), pa.exponent - pb.exponent);
  const int exponent = pa.exponent - 62;
  if (pa.negative == pb.negative) return RoundToExtended(pa.negative, Add(wa, wb), exponent);
  if (Equal(wa, wb)) return Zero(false);  // an exact cancellation is +0 when rounding to nearest
  return Less(wb, wa) ? RoundToExtended(pa.negative, Subtract(wa, wb), exponent)
                      : RoundToExtended(pb.negative, Subtract(wb, wa), exponent);
}

}  // namespace

SoftExtended SoftWiden(float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  return WidenBinary((bits >> 31) != 0, static_cast<int>((bits >> 23) & 0xff), 0xff,
                     bits & 0x7fffff, 23, 127);
}

SoftExtended SoftWiden(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  return WidenBinary((bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7ff), 0x7ff,
                     bits & ((uint64_t{1} << 52) - 1), 52, 1023);
}

SoftExtended SoftWiden(int32_t x) {
  if (x == 0) return Zero(false);
  const int64_t wide = x;
  return RoundToExtended(x < 0, {0, static_cast<uint64_t>(wide < 0 ? -wide : wide)}, 0);
}

SoftExtended operator+(SoftExtended a, SoftExtended b) { return AddOrSubtract(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return AddOrSubtract(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const Parts pa = Unpack(a);
  const Parts pb = Unpack(b);
  if (pa.kind == Kind::kNaN || pb.kind == Kind::kNaN) return PropagateNaN(a, pa, b, pb);
  const bool negative = pa.negative != pb.negative;
  if (pa.kind == Kind::kInfinite || pb.kind == Kind::kInfinite) {
    if (pa.kind == Kind::kZero || pb.kind == Kind::kZero) return kDefaultNaN;
    return Infinity(negative);
  }
  if (pa.kind == Kind::kZero || pb.kind == Kind::kZero) return Zero(negative);
  return RoundToExtended(negative, Multiply(pa.significand, pb.significand),
                         pa.exponent + pb.exponent);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const Parts pa = Unpack(a);
  const Parts pb = Unpack(b);
  if (pa.kind == Kind::kNaN || pb.kind == Kind::kNaN) return PropagateNaN(a, pa, b, pb);
  const bool negative = pa.negative != pb.negative;
  if (pa.kind == Kind::kInfinite)
    return pb.kind == Kind::kInfinite ? kDefaultNaN : Infinity(negative);
  if (pb.kind == Kind::kInfinite) return Zero(negative);
  if (pb.kind == Kind::kZero) return pa.kind == Kind::kZero ? kDefaultNaN : Infinity(negative);
  if (pa.kind == Kind::kZero) return Zero(negative);
  // Long division, one quotient bit at a time. Both significands have bit 63 set, so a / b
  // lies in [1/2, 2): its first bit has the weight 1, and 66 more carry it at least two bits
  // past the 64 it needs. A remainder that is not zero is the sticky bit.
  const uint64_t b_sig = pb.significand;
  uint64_t rest = pa.significand;
  Wide quotient{0, 0};
  for (int i = 0; i < 67; ++i) {
    bool one = false;
    if (i == 0) {
      one = rest >= b_sig;
    } else {
      // Twice the remainder, which is below b, may pass 2^64: its top bit is then a one.
      const bool overflow = (rest >> 63) != 0;
      rest <<= 1;
      one = overflow || rest >= b_sig;
    }
    if (one) rest -= b_sig;
    quotient = ShiftLeft(quotient, 1);
    quotient.lo |= one ? 1 : 0;
  }
  if (rest != 0) quotient.lo |= 1;
  return RoundToExtended(negative, quotient, pa.exponent - pb.exponent - 66);
}

float RoundToFloat(SoftExtended x) {
  return std::bit_cast<float>(RoundToBinary<uint32_t>(x, kFloat));
}

double RoundToDouble(SoftExtended x) {
  return std::bit_cast<double>(RoundToBinary<uint64_t>(x, kDouble));
}
