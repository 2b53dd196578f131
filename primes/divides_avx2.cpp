// Reciprocals and exact remainders, for processors with AVX2: the same answers as the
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
// divides_avx.cpp, and so does the cache walk below kSingleExact.
//
// Why the walk above kSingleExact is exact (RemainderGroupHits): for 0 <= c < 2^31 and an
// entry e from 2 to 2^20, the single-precision quotient of c (itself rounded first) by e lies
// within 2^-22 (c / e) (1 + 2^-24) of c / e; truncated to the whole number q0 it lies within
// that plus 1. The remainder r0 = c - q0 * e is computed in 32-bit integers: the product
// wraps, but the true r0 is small, |r0| < 2^-22 c (1 + 2^-24) + e, so |r0| <= 512 + e, and
// the wrapped difference is r0 itself, which single precision holds exactly. e divides c
// exactly when it divides r0, and |r0 / e| <= 257. As in the trial test, r0 * r lies within
// 257 * (1.5 * 2^-12 + 2^-23 + 1.5 * 2^-35) < 0.1 of r0 / e, so when e divides r0 the
// nearest whole number q1 is r0 / e; and q1 * e == r0 in single precision holds exactly when
// e divides r0, since |q1 * e| <= |r0| + 0.6 e < 2^24 is exact.
//
// Why the first eight entries are exact (FirstEightReciprocal): r = 1 / e comes from a double
// division, within 2^-52 relative of 1 / e. For 0 <= c < 2^31 and e >= 2 the product c * r
// lies within (c / e) * 2^-50 < 2^-20 of c / e, so when e divides c its nearest whole number
// q is c / e; q * e is below 2^32, exact in double precision, and equals c exactly when e
// divides c.
#include <immintrin.h>

#include <algorithm>

#include "primes/kernels.h"
#include "primes/lanes_avx.h"

#define PRIMES_LANES_TARGET __attribute__((target("avx2")))
#include "primes/lanes.h"

namespace {

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// For whole c and d below 2^24 with c <= kReciprocalQuotient * d: the nearest whole number to
// c * r, which is c / d whenever d divides c, and the lanes where that quotient times d is c.
__attribute__((target("avx2"))) inline __m256 NearestQuotient(__m256 c, __m256 d) {
  return _mm256_round_ps(_mm256_mul_ps(c, _mm256_rcp_ps(d)), kNearest);
}

__attribute__((target("avx2"))) inline __m256 Divides(__m256 q, __m256 d, __m256 c) {
  return _mm256_cmp_ps(_mm256_mul_ps(q, d), c, _CMP_EQ_OQ);
}

// The lanes whose entry e divides c, by the exact remainder: c as it stands (ci) and rounded
// to single precision (cf).
__attribute__((target("avx2"))) inline __m256 RemainderHits(__m256 cf, __m256i ci, __m256i e) {
  const __m256 ef = _mm256_cvtepi32_ps(e);
  const __m256i q0 = _mm256_cvttps_epi32(_mm256_div_ps(cf, ef));
  const __m256 r0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(ci, _mm256_mullo_epi32(q0, e)));
  const __m256 q1 = _mm256_round_ps(_mm256_mul_ps(r0, _mm256_rcp_ps(ef)), kNearest);
  // Compared as bit patterns, which is the same here (no side can be -0 while the other is
  // +0, and neither is a NaN) and leaves the floating-point compare unit free.
  return _mm256_castsi256_ps(
      _mm256_cmpeq_epi32(_mm256_castps_si256(_mm256_mul_ps(q1, ef)), _mm256_castps_si256(r0)));
}

// The two group tests of the walk: the whole quotient of divides_avx.cpp below kSingleExact,
// the exact remainder from there on (for entries up to kRemainderEntry).
struct WholeQuotientHits {
  __m256 c;
  __attribute__((target("avx2"))) __m256 operator()(__m256i e) const {
    return WholeQuotients<AvxSingle>(c, _mm256_cvtepi32_ps(e));
  }
};

struct RemainderGroup {
  __m256 cf;
  __m256i ci;
  __attribute__((target("avx2"))) __m256 operator()(__m256i e) const {
    return RemainderHits(cf, ci, e);
  }
};

// Whole groups of eight entries go at once while the group's last, and so largest, entry is
// within group_limit (the limit, or less), and only when all eight lie below count. Then the
// group that straddles the limit goes at once too, its lanes above the limit masked out, if
// it lies below count and the limit is group_limit; else the rest goes entry by entry.
template <typename Hits>
__attribute__((target("avx2"))) inline bool WalkGroups(int32_t c, const int32_t* table,
                                                       int32_t count, int32_t limit,
                                                       int32_t group_limit, Hits hits) {
  int32_t i = 0;
  for (; i + 8 <= count && table[i + 7] <= group_limit; i += 8)
    if (_mm256_movemask_ps(hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + i)))))
      return true;
  if (i + 8 > count || limit != group_limit) return TablePlain(c, table, i, count, limit);
  const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + i));
  const __m256 above = _mm256_castsi256_ps(_mm256_cmpgt_epi32(e, _mm256_set1_epi32(limit)));
  return _mm256_movemask_ps(_mm256_andnot_ps(above, hits(e))) != 0;
}

// Divisors below c / kReciprocalQuotient go by division; most composite candidates end among
// them anyway, at a small factor.
__attribute__((target("avx2"))) bool RangeAvx2(int32_t c, int32_t lo, int32_t hi) {
  if (c >= kSingleExact) return DivideRangeDouble(c, lo, hi);
  const int32_t split = std::max(lo, (c + kReciprocalQuotient - 1) / kReciprocalQuotient);
  if (split > lo && DivideRangeSingle(c, lo, std::min(hi, split - 1))) return true;
  return split <= hi && ReciprocalRange(c, split, hi);
}

__attribute__((target("avx2"))) bool TableAvx2(int32_t c, const int32_t* table, int32_t count,
                                               int32_t limit) {
  if (c < kSingleExact)
    return WalkGroups(c, table, count, limit, limit,
                      WholeQuotientHits{_mm256_set1_ps(static_cast<float>(c))});
  const RemainderGroup hits{_mm256_set1_ps(static_cast<float>(c)), _mm256_set1_epi32(c)};
  return WalkGroups(c, table, count, limit, std::min(limit, kRemainderEntry), hits);
}

}  // namespace

// 32 consecutive divisors a round, in four independent vectors, the quotients of each round
// formed while the round before is tested; the last round, of fewer than 32, goes eight at a
// time with the lanes past hi masked out.
__attribute__((target("avx2"))) bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi) {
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

__attribute__((target("avx2"))) uint32_t RemainderGroupHits(int32_t c, const int32_t* entries) {
  const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries));
  const __m256 hits = RemainderHits(_mm256_set1_ps(static_cast<float>(c)), _mm256_set1_epi32(c), e);
  return static_cast<uint32_t>(_mm256_movemask_ps(hits));
}

// One candidate a step, against the eight entries in two vectors of four.
__attribute__((target("avx2"))) uint32_t FirstEightReciprocal(int32_t first, const int32_t* table) {
  const __m256d e0 = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  const __m256d e1 =
      _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 4)));
  const __m256d r0 = _mm256_div_pd(_mm256_set1_pd(1.0), e0);
  const __m256d r1 = _mm256_div_pd(_mm256_set1_pd(1.0), e1);
  uint32_t divisible = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const __m256d c = _mm256_set1_pd(first + i);
    const __m256d q0 = _mm256_round_pd(_mm256_mul_pd(c, r0), kNearest);
    const __m256d q1 = _mm256_round_pd(_mm256_mul_pd(c, r1), kNearest);
    const __m256d hits = _mm256_or_pd(_mm256_cmp_pd(_mm256_mul_pd(q0, e0), c, _CMP_EQ_OQ),
                                      _mm256_cmp_pd(_mm256_mul_pd(q1, e1), c, _CMP_EQ_OQ));
    divisible |= static_cast<uint32_t>(_mm256_movemask_pd(hits) != 0) << i;
  }
  return divisible;
}

const DivideKernels kAvx2Kernels = {"avx2", HasAvx2, RangeAvx2, TableAvx2, FirstEightReciprocal};
