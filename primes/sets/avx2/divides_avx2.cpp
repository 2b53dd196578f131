// Reciprocals, and the cache walk by inverses, for processors with AVX2: the same answers as the
// remainder loops. Of the reciprocal instruction (vrcpps) only its documented bound is used:
// r = (1 + e) / d with |e| <= 1.5 * 2^-12. Its tables differ between processor makers. A
// rounding moves a result by less than one unit in the last place (2^-23 relative in single
// precision, 2^-52 in double) in any rounding mode, and a product fused into a later step is
// rounded less, never more, so nothing below depends on fused multiply-add either.
//
// Why the trial test is exact (ReciprocalRange): take whole c and d below 2^24, with
// c <= 1024 d. The product p = c * r lies within 1024 * (1.5 * 2^-12 + 2^-23 + 1.5 * 2^-35)
// < 0.38 of c / d. So when d divides c, p rounded to the nearest whole number is q = c / d.
// The test is q * d == c in single precision. Whole numbers with a product below 2^24
// multiply exactly, and a product of 2^24 or more rounds to at least 2^24, above c. So the
// test holds exactly when the whole number q * d equals c, that is, only when d divides c.
// Smaller divisors, and candidates from kSingleExact up, keep the vector division of
// divides_avx.cpp. The cache walk is that of primes/walk.h, in eight 32-bit lanes.
#include <algorithm>

#include "primes/kernels.h"
#include "primes/lanes_avx.h"
#include "primes/sets/avx2/set.h"

#ifdef SMALLTOOLS_SIMDE_AVX
// The tests' second build of this file, against SIMDe, once with reciprocals that err low and
// once high, each in a namespace of its own (set.h).
#define TARGET_AVX2
#else
#define TARGET_AVX2 __attribute__((target("avx2")))
#endif

#define PRIMES_LANES_TARGET TARGET_AVX2
#include "primes/lanes.h"
#include "primes/walk.h"

#ifdef SMALLTOOLS_SIMDE_AVX
namespace avx2_emulated::SMALLTOOLS_AVX2_EMULATED {

// The pieces that set.h names for the native build, declared again in this build's
// namespace, and the emulated AVX set's division, so that no call here reaches a native one.
bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi);
using avx_emulated::DivideRangeDouble;
using avx_emulated::DivideRangeSingle;
#endif

namespace {

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// For whole c and d below 2^24 with c <= kReciprocalQuotient * d: the nearest whole number to
// c * r, which is c / d whenever d divides c, and the lanes where that quotient times d is c.
TARGET_AVX2 inline __m256 NearestQuotient(__m256 c, __m256 d) {
  return _mm256_round_ps(_mm256_mul_ps(c, _mm256_rcp_ps(d)), kNearest);
}

TARGET_AVX2 inline __m256 Divides(__m256 q, __m256 d, __m256 c) {
  return _mm256_cmp_ps(_mm256_mul_ps(q, d), c, _CMP_EQ_OQ);
}

#include "primes/sets/avx2/inverse_lanes.h"

// Divisors below c / kReciprocalQuotient go by division; most composite candidates end among
// them anyway, at a small factor.
TARGET_AVX2 bool RangeAvx2(int32_t c, int32_t lo, int32_t hi) {
  if (c >= kSingleExact) return DivideRangeDouble(c, lo, hi);
  const int32_t split = std::max(lo, (c + kReciprocalQuotient - 1) / kReciprocalQuotient);
  if (split > lo && DivideRangeSingle(c, lo, std::min(hi, split - 1))) return true;
  return split <= hi && ReciprocalRange(c, split, hi);
}

PRIMES_LANES_TARGET void WalkAvx2(const int32_t* table, const int32_t* candidates,
                                  const int32_t* counts, int32_t m, bool* divisible) {
  WalkByInverses<Avx2InverseLanes>(table, candidates, counts, m, divisible);
}

}  // namespace

// 32 consecutive divisors a round, in four independent vectors, the quotients of each round
// formed while the round before is tested; the last round, of fewer than 32, goes eight at a
// time with the lanes past hi masked out.
TARGET_AVX2 bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi) {
  const __m256 cv = _mm256_set1_ps(static_cast<float>(c));
  const __m256 step = _mm256_set1_ps(32.0f);
  __m256 d0 =
      _mm256_add_ps(_mm256_set1_ps(static_cast<float>(lo)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
  __m256 d1 = _mm256_add_ps(d0, _mm256_set1_ps(8.0f));
  __m256 d2 = _mm256_add_ps(d0, _mm256_set1_ps(16.0f));
  __m256 d3 = _mm256_add_ps(d0, _mm256_set1_ps(24.0f));
  int32_t d = lo;
  if (d <= hi - 31) {
    __m256 q0 = NearestQuotient(cv, d0), q1 = NearestQuotient(cv, d1);
    __m256 q2 = NearestQuotient(cv, d2), q3 = NearestQuotient(cv, d3);
    for (;;) {
      const __m256 hits = _mm256_or_ps(_mm256_or_ps(Divides(q0, d0, cv), Divides(q1, d1, cv)),
                                       _mm256_or_ps(Divides(q2, d2, cv), Divides(q3, d3, cv)));
      d0 = _mm256_add_ps(d0, step);
      d1 = _mm256_add_ps(d1, step);
      d2 = _mm256_add_ps(d2, step);
      d3 = _mm256_add_ps(d3, step);
      q0 = NearestQuotient(cv, d0);
      q1 = NearestQuotient(cv, d1);
      q2 = NearestQuotient(cv, d2);
      q3 = NearestQuotient(cv, d3);
      if (_mm256_movemask_ps(hits)) return true;
      d += 32;
      if (d > hi - 31) break;
    }
  }
  const __m256 hv = _mm256_set1_ps(static_cast<float>(hi));
  for (; d <= hi; d += 8) {
    const __m256 hits =
        _mm256_and_ps(Divides(NearestQuotient(cv, d0), d0, cv), _mm256_cmp_ps(d0, hv, _CMP_LE_OQ));
    if (_mm256_movemask_ps(hits)) return true;
    d0 = _mm256_add_ps(d0, _mm256_set1_ps(8.0f));
  }
  return false;
}

#ifdef SMALLTOOLS_SIMDE_AVX
#define SMALLTOOLS_STRING(x) #x
#define SMALLTOOLS_NAME(side) "avx2-emulated-" SMALLTOOLS_STRING(side)
const DivideKernels kAvx2Kernels = {
    SMALLTOOLS_NAME(SMALLTOOLS_AVX2_EMULATED), AnyProcessor, RangeAvx2, WalkAvx2, PackPlain, false};
const Avx2Set kSet = {&kAvx2Kernels, ReciprocalRange};

}  // namespace avx2_emulated::SMALLTOOLS_AVX2_EMULATED
#else
const DivideKernels kAvx2Kernels = {"avx2", HasAvx2, RangeAvx2, WalkAvx2, PackPlain, true};
#endif
