// Sixteen lanes at a time, for processors with AVX-512 F, BW, DQ and VL: the same answers as the
// remainder loops. Of the reciprocal instruction (vrcp14ps) only its documented bound is used:
// r = (1 + e) / d with |e| < 2^-14. A rounding in the current mode moves a result by less than
// 2^-23 relative, as in divides_avx2.cpp; the steps that need more round to nearest by their own
// encoding (embedded rounding, whatever the mode), by at most 2^-24. No floating-point step adds
// to a product, so nothing depends on fused multiply-add.
// The divider is slower than the multipliers, so a loop that can gives some vectors to each,
// with a test that is exact for both.
//
// Why division is exact (DivideRange512, half of each round of ReciprocalRange512): it is the
// whole-quotient test of divides_avx.cpp in sixteen lanes, and the lanes past the end of a
// range, fewer than 64, stay below 2^24.
//
// Why the trial test is exact (ReciprocalRange512): take whole c and d below 2^24, with
// c <= 4096 d. The product p = c * r lies within 4096 * (2^-14 + 2^-23 (1 + 2^-14)) < 0.26 of
// c / d, so when d divides c, p rounded to the nearest whole number is q = c / d. The test is
// q * d == c in single precision, exact as in divides_avx2.cpp: a product below 2^24 is exact,
// and one of 2^24 or more rounds to at least 2^24, above c.
//
// The cache walk is that of primes/walk.h, in sixteen 32-bit lanes.
#include "primes/kernels.h"
#include "primes/sets/avx512/set.h"

#include <algorithm>
#include <bit>

#if defined(SMALLTOOLS_AVX512_EMULATED)
// The tests' second build of this file, against SIMDe, in a namespace of its own
// (set.h).
#include "primes/sets/avx512/simde_avx512.h"
#define TARGET_AVX512
#else
// GCC 12 warns of uninitialised values (-Wuninitialized, -Wmaybe-uninitialized) inside its own
// AVX-512 headers: the deliberately undefined vectors that the unmasked intrinsics hand to the
// masked builtins behind them, which then write every lane. The warnings concern the headers,
// not this file, and stay on for everything else.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#endif

// The vector division of primes/lanes.h, for the range test below kSingleExact, and the walk.
#define PRIMES_LANES_TARGET TARGET_AVX512
#include "primes/lanes.h"
#include "primes/walk.h"

#if defined(SMALLTOOLS_AVX512_EMULATED)
namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED {

// The pieces that set.h names for the native build, declared again in this build's
// namespace, so that no call here reaches the native ones.
bool DivideRange512(int32_t c, int32_t lo, int32_t hi);
bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi);

// The native set takes the AVX set's double-precision division from kSingleExact on; this build
// must run on any processor, so it takes the remainder loop there, which the plain set and the
// AVX set's own tests answer for.
inline bool RangeAboveSingle(int32_t c, int32_t lo, int32_t hi) { return RangePlain(c, lo, hi); }

#else
inline bool RangeAboveSingle(int32_t c, int32_t lo, int32_t hi) {
  return DivideRangeDouble(c, lo, hi);
}
#endif

namespace {

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;

// The lanes of AVX-512 for the vector division of primes/lanes.h: sixteen floats, and the lanes
// of a test in a mask register. The division rounds to nearest by its own encoding.
struct Avx512Single {
  using Real = __m512;
  using Mask = __mmask16;
  using Counter = int32_t;  // below kSingleExact no divisor a round past hi reaches 2^31
  static constexpr int32_t kLanes = 16;

  TARGET_AVX512 static Real Broadcast(int32_t x) { return _mm512_set1_ps(static_cast<float>(x)); }
  TARGET_AVX512 static Real Iota() {
    return _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
  TARGET_AVX512 static Real Add(Real a, Real b) { return _mm512_add_ps(a, b); }
  TARGET_AVX512 static Real Div(Real a, Real b) { return _mm512_div_round_ps(a, b, kNearest); }
  TARGET_AVX512 static Mask AtMost(Real a, Real b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
  TARGET_AVX512 static Mask Whole(Real q) {
    return _mm512_cmp_ps_mask(q, _mm512_roundscale_ps(q, kTruncate), _CMP_EQ_OQ);
  }
  static Mask And(Mask a, Mask b) { return a & b; }
  static Mask Or(Mask a, Mask b) { return a | b; }
  static bool Any(Mask m) { return m != 0; }
};

// The lanes whose quotient c / d is whole, for c below kSingleExact.
TARGET_AVX512 inline __mmask16 WholeQuotient(__m512 c, __m512 d) {
  return WholeQuotients<Avx512Single>(c, d);
}

// For whole c and d below 2^24 with c <= kReciprocal14Quotient * d: the lanes where d divides c.
TARGET_AVX512 inline __mmask16 ReciprocalDivides(__m512 c, __m512 d) {
  const __m512 q = _mm512_roundscale_ps(_mm512_mul_ps(c, _mm512_rcp14_ps(d)), kNearest);
  return _mm512_cmp_ps_mask(_mm512_mul_ps(q, d), c, _CMP_EQ_OQ);
}

#include "primes/sets/avx512/inverse_lanes.h"

TARGET_AVX512 void WalkAvx512(const int32_t* table, const int32_t* candidates,
                              const int32_t* counts, int32_t m, bool* divisible) {
  WalkByInverses<Avx512InverseLanes>(table, candidates, counts, m, divisible);
}

// Sixteen candidates at a time: the lanes that no entry divides are compressed to the front of a
// vector, and as many are stored, at the next place of the primes. The lanes past m are neither
// read nor written, and a store reaches no further than the lanes it packs, so it never
// overtakes the candidates still to be read.
TARGET_AVX512 int32_t PackAvx512(int32_t* candidates, const bool* divisible, int32_t m) {
  int32_t primes = 0;
  for (int32_t j = 0; j < m; j += 16) {
    const auto in = static_cast<__mmask16>(m - j >= 16 ? 0xffffu : (1u << (m - j)) - 1);
    static_assert(sizeof(bool) == 1);
    const __m128i answers = _mm_maskz_loadu_epi8(in, divisible + j);
    const auto kept =
        static_cast<__mmask16>(_mm_cmpeq_epi8_mask(answers, _mm_setzero_si128()) & in);
    const __m512i packed =
        _mm512_maskz_compress_epi32(kept, _mm512_maskz_loadu_epi32(in, candidates + j));
    const int count = std::popcount(static_cast<unsigned>(kept));
    _mm512_mask_storeu_epi32(candidates + primes, static_cast<__mmask16>((1u << count) - 1),
                             packed);
    primes += count;
  }
  return primes;
}

// Divisors below c / kReciprocal14Quotient go by division; most composite candidates end among
// them anyway, at a small factor.
TARGET_AVX512 bool RangeAvx512(int32_t c, int32_t lo, int32_t hi) {
  if (c >= kSingleExact) return RangeAboveSingle(c, lo, hi);
  const int32_t split = std::max(lo, (c + kReciprocal14Quotient - 1) / kReciprocal14Quotient);
  if (split > lo && DivideRange512(c, lo, std::min(hi, split - 1))) return true;
  return split <= hi && ReciprocalRange512(c, split, hi);
}

}  // namespace

// The vector division of primes/lanes.h, 64 consecutive divisors a round in four vectors.
TARGET_AVX512 bool DivideRange512(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<Avx512Single>(c, lo, hi);
}

// 64 consecutive divisors a round, in four independent vectors, two of them by division, which
// is exact for them as well, so that the divider and the multipliers work at once; the last
// rounds, of fewer than 64, go sixteen at a time with the lanes past hi masked out.
TARGET_AVX512 bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi) {
  const __m512 cv = _mm512_set1_ps(static_cast<float>(c));
  const __m512 step = _mm512_set1_ps(64.0f);
  __m512 d0 = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(lo)),
                            _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  __m512 d1 = _mm512_add_ps(d0, _mm512_set1_ps(16.0f));
  __m512 d2 = _mm512_add_ps(d0, _mm512_set1_ps(32.0f));
  __m512 d3 = _mm512_add_ps(d0, _mm512_set1_ps(48.0f));
  int32_t d = lo;
  for (; d <= hi - 63; d += 64) {
    if (WholeQuotient(cv, d0) | ReciprocalDivides(cv, d1) | WholeQuotient(cv, d2) |
        ReciprocalDivides(cv, d3))
      return true;
    d0 = _mm512_add_ps(d0, step);
    d1 = _mm512_add_ps(d1, step);
    d2 = _mm512_add_ps(d2, step);
    d3 = _mm512_add_ps(d3, step);
  }
  const __m512 hv = _mm512_set1_ps(static_cast<float>(hi));
  for (; d <= hi; d += 16) {
    if (ReciprocalDivides(cv, d0) & _mm512_cmp_ps_mask(d0, hv, _CMP_LE_OQ)) return true;
    d0 = _mm512_add_ps(d0, _mm512_set1_ps(16.0f));
  }
  return false;
}

#if defined(SMALLTOOLS_AVX512_EMULATED)
#define SMALLTOOLS_STRING(x) #x
#define SMALLTOOLS_NAME(side) "avx512-emulated-" SMALLTOOLS_STRING(side)
const DivideKernels kAvx512Kernels = {SMALLTOOLS_NAME(SMALLTOOLS_AVX512_EMULATED),
                                      AnyProcessor,
                                      RangeAvx512,
                                      WalkAvx512,
                                      PackAvx512,
                                      false};
const Avx512Set kSet = {&kAvx512Kernels, DivideRange512, ReciprocalRange512};

}  // namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED
#else
const DivideKernels kAvx512Kernels = {"avx512",   HasAvx512,  RangeAvx512,
                                      WalkAvx512, PackAvx512, true};
#endif
