// Test-only: the AVX-512 instructions of divides_avx512.cpp on any processor, for the emulated
// builds of kernels_emulated.h. SIMDe (libsimde-dev) carries out most of them; this header adds
// those that SIMDe 0.7.4 lacks or takes otherwise, and makes exact, lane by lane, every step
// whose exactness the set's arguments use:
// - _mm512_rcp14_ps, missing: the reciprocal that errs by all but a hair of the instruction's
//   bound, low or high as the build asks (Reciprocal14 below);
// - _mm512_div_round_ps, missing, and _mm512_roundscale_ps: the embedded rounding honoured
//   whatever the current rounding mode, since the arguments count on round to nearest there and
//   the tests may run under any mode; SIMDe's own forms may defer to the mode or to the host's
//   rounding instructions;
// - _mm512_cvtepi32_ps and _mm512_cvttps_epi32, missing, and the names __mmask16 and
//   _MM_FROUND_NO_EXC, which SIMDe spells only with its own prefix;
// - _mm512_maskz_loadu_epi32, _mm512_mask_storeu_epi32, _mm_maskz_loadu_epi8 and
//   _mm_cmpeq_epi8_mask, missing, which the packing of a batch's primes takes;
// - _mm512_mullo_epi32 and _mm512_sub_epi32, which SIMDe forms in signed lanes, where an
//   overflow is undefined: the instructions wrap, and the inverses of the walk count on it.
// It is included once per build, with SMALLTOOLS_AVX512_EMULATED naming the build's namespace
// and SMALLTOOLS_RCP14_SIDE its reciprocal's side (-1 low, +1 high): the definitions live in
// that namespace, so that the two builds' differing reciprocals never meet under one name.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if !defined(SMALLTOOLS_AVX512_EMULATED) || !defined(SMALLTOOLS_RCP14_SIDE)
#error "simde_avx512.h is for the emulated builds of divides_avx512.cpp"
#endif
static_assert(SMALLTOOLS_RCP14_SIDE == -1 || SMALLTOOLS_RCP14_SIDE == 1);

#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif

#undef _mm512_rcp14_ps
#undef _mm512_cvtepi32_ps
#undef _mm512_cvttps_epi32
#undef _mm512_mullo_epi32
#undef _mm512_sub_epi32
#undef _mm512_div_round_ps
#undef _mm512_cvt_roundps_epi32
#undef _mm512_roundscale_ps
// clang's own headers, which SIMDe includes where the compiler may use AVX-512 (-march=native),
// define some of the names below as macros.
#undef _mm512_maskz_loadu_epi32
#undef _mm512_mask_storeu_epi32
#undef _mm_maskz_loadu_epi8
#undef _mm_cmpeq_epi8_mask

namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED {

using __mmask16 = simde__mmask16;

// x rounded to a whole number as imm's low two bits ask (nearest with ties to even, down, up,
// toward zero), or in the current mode when imm says _MM_FROUND_CUR_DIRECTION. trunc, floor and
// ceil never depend on the mode; x - trunc(x) is exact, being x with its whole part cleared.
inline double RoundWhole(double x, int imm) {
  if (imm & _MM_FROUND_CUR_DIRECTION) return std::nearbyint(x);
  switch (imm & 3) {
    case _MM_FROUND_TO_NEG_INF:
      return std::floor(x);
    case _MM_FROUND_TO_POS_INF:
      return std::ceil(x);
    case _MM_FROUND_TO_ZERO:
      return std::trunc(x);
    default: {
      const double whole = std::trunc(x);
      const double part = std::fabs(x - whole);
      if (part > 0.5 || (part == 0.5 && std::fmod(whole, 2.0) != 0))
        return whole + std::copysign(1.0, x);
      return whole;
    }
  }
}

// t rounded to the nearest float, ties to even, whatever the mode: the conversion in the current
// mode gives one of the two floats around t, and the other is its neighbour on t's side. The
// distances are exact in double: both floats lie within one float step of t.
inline float NearestFloat(double t) {
  const float f = static_cast<float>(t);
  if (!std::isfinite(f) || static_cast<double>(f) == t) return f;
  const float g = std::nextafter(
      f, t > f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
  const double df = std::fabs(t - f), dg = std::fabs(t - g);
  if (df != dg) return df < dg ? f : g;
  return std::bit_cast<uint32_t>(f) % 2 == 0 ? f : g;
}

// The 14-bit reciprocal: (1 + s e) / d, s the build's side, with e just below the instruction's
// bound of 2^-14, the one thing the set assumes of it. The quotient t = (1 + s (2^-14 - 2^-40)) /
// d in double errs from that by at most 2^-52 relative in any mode, so |e| stays below 2^-14; the
// float taken is the neighbour of t on the side of 1 / d, so the rounding cannot push e past the
// bound, and e lies within about 2^-23 of it: nearer the margin than any real table comes. Only
// normal d are given to the instruction by the set; other values get the plain reciprocal.
inline float Reciprocal14(float d) {
  if (!std::isnormal(d)) return 1.0f / d;
  constexpr double kSide = SMALLTOOLS_RCP14_SIDE;
  const double t = (1.0 + kSide * (0x1p-14 - 0x1p-40)) / static_cast<double>(d);
  float r = static_cast<float>(t);
  // Low: |r| must not fall below |t|; high: it must not rise above it.
  if (kSide < 0 && std::fabs(static_cast<double>(r)) < std::fabs(t))
    r = std::nextafter(r, std::copysign(std::numeric_limits<float>::infinity(), r));
  if (kSide > 0 && std::fabs(static_cast<double>(r)) > std::fabs(t)) r = std::nextafter(r, 0.0f);
  return r;
}

// Lane by lane, through memory, with only SIMDe's loads and stores.
template <typename F>
inline __m512 EachLane(__m512 a, F f) {
  float lanes[16];
  _mm512_storeu_ps(lanes, a);
  for (float& lane : lanes) lane = f(lane);
  return _mm512_loadu_ps(lanes);
}

inline __m512 _mm512_rcp14_ps(__m512 d) { return EachLane(d, Reciprocal14); }

// f, the nearest float to a value v, moved to v's neighbour on the side imm asks for, where
// side is the sign of v - f: the directed roundings of v are f or that neighbour.
inline float Directed(float f, int side, int imm) {
  if (side == 0 || (imm & 3) == _MM_FROUND_TO_NEAREST_INT) return f;
  const float inf = std::numeric_limits<float>::infinity();
  switch (imm & 3) {
    case _MM_FROUND_TO_NEG_INF:
      return side < 0 ? std::nextafter(f, -inf) : f;
    case _MM_FROUND_TO_POS_INF:
      return side > 0 ? std::nextafter(f, inf) : f;
    default:  // toward zero
      return (side > 0) != (f > 0) ? std::nextafter(f, 0.0f) : f;
  }
}

// The quotient of two floats is a float, or lies more than 2^-49 of its size from every midpoint
// between floats: a midpoint needs 25 significant bits, so a - m b is a whole number, not 0, of
// units no smaller than 2^-49 of a. The quotient in double, within 2^-52 of it in any mode,
// rounds to the same nearest float f as the exact one; and a - f b, exact in double (f b has 48
// bits and lies within a factor of 2 of a), gives the side of f the exact quotient lies on, for
// the directed roundings. For normal operands and quotients, the only ones the set divides.
inline float RoundedQuotient(float a, float b, int imm) {
  const double q = static_cast<double>(a) / static_cast<double>(b);
  if (imm & _MM_FROUND_CUR_DIRECTION) return static_cast<float>(q);
  const float f = NearestFloat(q);
  if (!std::isnormal(f) || !std::isnormal(a) || !std::isnormal(b)) return f;
  const double rest = static_cast<double>(a) - static_cast<double>(f) * static_cast<double>(b);
  const int side = (rest > 0) - (rest < 0);
  return Directed(f, b > 0 ? side : -side, imm);
}

inline __m512 _mm512_div_round_ps(__m512 a, __m512 b, int imm) {
  float x[16], y[16];
  _mm512_storeu_ps(x, a);
  _mm512_storeu_ps(y, b);
  for (int i = 0; i < 16; ++i) x[i] = RoundedQuotient(x[i], y[i], imm);
  return _mm512_loadu_ps(x);
}

inline __m512 _mm512_roundscale_ps(__m512 a, int imm) {
  return EachLane(a, [imm](float x) { return static_cast<float>(RoundWhole(x, imm)); });
}

// Whole numbers out of range give the instruction's "integer indefinite", INT32_MIN.
inline __m512i _mm512_cvt_roundps_epi32(__m512 a, int imm) {
  float x[16];
  int32_t n[16];
  _mm512_storeu_ps(x, a);
  for (int i = 0; i < 16; ++i) {
    const double whole = RoundWhole(x[i], imm);
    n[i] = whole >= -0x1p31 && whole < 0x1p31 ? static_cast<int32_t>(whole) : INT32_MIN;
  }
  return _mm512_loadu_si512(n);
}

// In the current mode, as the instruction converts.
inline __m512 _mm512_cvtepi32_ps(__m512i a) {
  int32_t n[16];
  float x[16];
  _mm512_storeu_si512(n, a);
  for (int i = 0; i < 16; ++i) x[i] = static_cast<float>(n[i]);
  return _mm512_loadu_ps(x);
}

inline __m512i _mm512_cvttps_epi32(__m512 a) {
  return _mm512_cvt_roundps_epi32(a, _MM_FROUND_TO_ZERO);
}

// Lane by lane in unsigned arithmetic, which wraps as the instructions do.
template <typename F>
inline __m512i EachLanePair(__m512i a, __m512i b, F f) {
  uint32_t x[16], y[16];
  _mm512_storeu_si512(x, a);
  _mm512_storeu_si512(y, b);
  for (int i = 0; i < 16; ++i) x[i] = f(x[i], y[i]);
  return _mm512_loadu_si512(x);
}

inline __m512i _mm512_mullo_epi32(__m512i a, __m512i b) {
  return EachLanePair(a, b, [](uint32_t x, uint32_t y) { return x * y; });
}

inline __m512i _mm512_sub_epi32(__m512i a, __m512i b) {
  return EachLanePair(a, b, [](uint32_t x, uint32_t y) { return x - y; });
}

// The masked loads and stores, and the byte compare into a mask, that SIMDe 0.7.4 lacks: lane by
// lane, reading and writing only the lanes of the mask, as the instructions do.
inline __m512i _mm512_maskz_loadu_epi32(__mmask16 k, const void* p) {
  int32_t lanes[16] = {};
  for (int i = 0; i < 16; ++i)
    if (k & (1u << i)) std::memcpy(&lanes[i], static_cast<const char*>(p) + 4 * i, 4);
  return _mm512_loadu_si512(lanes);
}

inline void _mm512_mask_storeu_epi32(void* p, __mmask16 k, __m512i a) {
  int32_t lanes[16];
  _mm512_storeu_si512(lanes, a);
  for (int i = 0; i < 16; ++i)
    if (k & (1u << i)) std::memcpy(static_cast<char*>(p) + 4 * i, &lanes[i], 4);
}

inline __m128i _mm_maskz_loadu_epi8(__mmask16 k, const void* p) {
  int8_t lanes[16] = {};
  for (int i = 0; i < 16; ++i)
    if (k & (1u << i)) lanes[i] = static_cast<const int8_t*>(p)[i];
  __m128i a;
  std::memcpy(&a, lanes, sizeof a);
  return a;
}

inline __mmask16 _mm_cmpeq_epi8_mask(__m128i a, __m128i b) {
  int8_t x[16], y[16];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  unsigned k = 0;
  for (int i = 0; i < 16; ++i) k |= static_cast<unsigned>(x[i] == y[i]) << i;
  return static_cast<__mmask16>(k);
}

}  // namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED
