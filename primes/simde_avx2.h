// Test-only: the AVX and AVX2 instructions of divides_avx.cpp and divides_avx2.cpp on any
// processor, for their emulated builds (kernels_emulated.h). SIMDe (libsimde-dev) carries out
// all of them; this header takes over the few whose result the sets' arguments depend on:
// - _mm256_rcp_ps, which SIMDe forms as the exact quotient 1 / d: the reciprocal that errs by
//   all but a hair of the instruction's bound, low or high as the build asks (Reciprocal12
//   below), since real hardware errs by one fixed table and never tries the argument of
//   divides_avx2.cpp at its margin;
// - _mm256_mullo_epi32, _mm_mullo_epi32 and _mm256_sub_epi32, which SIMDe may form in signed
//   lanes, where an overflow is undefined: the instructions wrap, and the inverses of the walk
//   count on it;
// - _mm_testz_si128, which SIMDe 0.7.4 gets wrong where the processor lacks SSE4.1: it answers
//   that a and b share no bit as soon as one of their two 64-bit halves shares none, so a walk
//   whose hit lies in one half only missed it; and _mm256_testz_si256, built from it there.
// The rounding of _mm256_round_ps is SIMDe's own: it takes the C library's roundeven and trunc
// for the encoded modes, which no rounding mode moves.
//
// The definitions are static, so that the low and the high builds' differing reciprocals never
// meet under one name; SMALLTOOLS_RCP_SIDE gives the side (-1 low, +1 high, 0 for the AVX set,
// which takes no reciprocal). They have names of their own, which the instructions' names are
// defined to: where the compiler may use SSE4.1 or later (-march=x86-64-v2, -march=native),
// SIMDe takes the native types and declares the native functions, whose names must not be
// defined again.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if !defined(SMALLTOOLS_RCP_SIDE)
#error "simde_avx2.h is for the emulated builds of divides_avx.cpp and divides_avx2.cpp"
#endif
static_assert(SMALLTOOLS_RCP_SIDE == -1 || SMALLTOOLS_RCP_SIDE == 0 || SMALLTOOLS_RCP_SIDE == 1);

#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif

#undef _mm256_rcp_ps
#define _mm256_rcp_ps TwinRcp8
#undef _mm256_mullo_epi32
#define _mm256_mullo_epi32 TwinMullo8
#undef _mm_mullo_epi32
#define _mm_mullo_epi32 TwinMullo4
#undef _mm256_sub_epi32
#define _mm256_sub_epi32 TwinSub8
#undef _mm_testz_si128
#define _mm_testz_si128 TwinTestz128
#undef _mm256_testz_si256
#define _mm256_testz_si256 TwinTestz256

// The 12-bit reciprocal: (1 + s e) / d, s the build's side, with e just below the instruction's
// bound of 1.5 * 2^-12, the one thing the AVX2 set assumes of it. The quotient t in double errs
// from (1 + s (1.5 * 2^-12 - 2^-40)) / d by at most 2^-52 relative in any mode, so |e| stays
// below the bound; the float taken is the neighbour of t on the side of 1 / d, so the rounding
// cannot push e past the bound, and e lies within about 2^-23 of it. Only normal d are given to
// the instruction by the set; other values get the plain reciprocal.
static inline float Reciprocal12(float d) {
  if (!std::isnormal(d)) return 1.0f / d;
  constexpr double kSide = SMALLTOOLS_RCP_SIDE;
  const double t = (1.0 + kSide * (0x1.8p-12 - 0x1p-40)) / static_cast<double>(d);
  float r = static_cast<float>(t);
  // Low: |r| must not fall below |t|; high: it must not rise above it.
  if (kSide < 0 && std::fabs(static_cast<double>(r)) < std::fabs(t))
    r = std::nextafter(r, std::copysign(std::numeric_limits<float>::infinity(), r));
  if (kSide > 0 && std::fabs(static_cast<double>(r)) > std::fabs(t)) r = std::nextafter(r, 0.0f);
  return r;
}

static inline __m256 TwinRcp8(__m256 d) {
  float lanes[8];
  _mm256_storeu_ps(lanes, d);
  for (float& lane : lanes) lane = Reciprocal12(lane);
  return _mm256_loadu_ps(lanes);
}

// Lane by lane in unsigned arithmetic, which wraps as the instructions do.
template <typename V, std::size_t kLanes, typename F>
static inline V EachLanePair(V a, V b, F f) {
  static_assert(sizeof(V) == 4 * kLanes);
  uint32_t x[kLanes], y[kLanes];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  for (std::size_t i = 0; i < kLanes; ++i) x[i] = f(x[i], y[i]);
  std::memcpy(&a, x, sizeof x);
  return a;
}

static inline __m256i TwinMullo8(__m256i a, __m256i b) {
  return EachLanePair<__m256i, 8>(a, b, [](uint32_t x, uint32_t y) { return x * y; });
}

static inline __m128i TwinMullo4(__m128i a, __m128i b) {
  return EachLanePair<__m128i, 4>(a, b, [](uint32_t x, uint32_t y) { return x * y; });
}

static inline __m256i TwinSub8(__m256i a, __m256i b) {
  return EachLanePair<__m256i, 8>(a, b, [](uint32_t x, uint32_t y) { return x - y; });
}

// Whether a and b share no bit, over all their bytes.
template <typename V>
static inline int NoCommonBit(V a, V b) {
  unsigned char x[sizeof(V)], y[sizeof(V)];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  unsigned char common = 0;
  for (std::size_t i = 0; i < sizeof(V); ++i) common |= static_cast<unsigned char>(x[i] & y[i]);
  return common == 0;
}

static inline int TwinTestz128(__m128i a, __m128i b) { return NoCommonBit(a, b); }

static inline int TwinTestz256(__m256i a, __m256i b) { return NoCommonBit(a, b); }
