// Vector division, for processors with AVX: the same answers as the remainder loops.
//
// Why: for whole numbers c and d that a floating-point format holds exactly, the correctly
// rounded quotient c / d is a whole number exactly when d divides c. If d divides c the
// quotient is exact. If not, c / d lies at least 1 / d from every whole number, while its
// rounding moves it by at most half a unit in the last place, (c / d) * 2^-24 in single
// precision: less than 1 / d for every c below 2^24. Double precision gives the same for
// every 32-bit operand (2^-53 * c < 1 / d). So single precision serves below kSingleExact and
// double precision above; lanes past the end of a range are masked out.
#include "primes/kernels.h"

#if SMALLTOOLS_X86

#include <immintrin.h>

namespace {

// A lane hits when its quotient has no fraction and its divisor is within the range.
__attribute__((target("avx"))) inline __m256 HitsPs(__m256 c, __m256 d, __m256 hi) {
  const __m256 q = _mm256_div_ps(c, d);
  const __m256 whole =
      _mm256_cmp_ps(q, _mm256_round_ps(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
  return _mm256_and_ps(whole, _mm256_cmp_ps(d, hi, _CMP_LE_OQ));
}

__attribute__((target("avx"))) inline __m256d HitsPd(__m256d c, __m256d d, __m256d hi) {
  const __m256d q = _mm256_div_pd(c, d);
  const __m256d whole =
      _mm256_cmp_pd(q, _mm256_round_pd(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
  return _mm256_and_pd(whole, _mm256_cmp_pd(d, hi, _CMP_LE_OQ));
}

__attribute__((target("avx"))) bool DivideRange(int32_t c, int32_t lo, int32_t hi) {
  return c < kSingleExact ? DivideRangeSingle(c, lo, hi) : DivideRangeDouble(c, lo, hi);
}

// Whole groups of eight entries go at once while the group's last, and so largest, entry is
// within the limit; the group that straddles the limit is walked entry by entry. A group is
// read only when all eight of its entries lie below count.
__attribute__((target("avx"))) bool DivideTable(int32_t c, const int32_t* table, int32_t count,
                                                int32_t limit) {
  int32_t i = 0;
  if (c < kSingleExact) {
    const __m256 cv = _mm256_set1_ps(static_cast<float>(c));
    for (; i + 8 <= count && table[i + 7] <= limit; i += 8) {
      const __m256 d =
          _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + i)));
      const __m256 q = _mm256_div_ps(cv, d);
      const __m256 whole =
          _mm256_cmp_ps(q, _mm256_round_ps(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
      if (_mm256_movemask_ps(whole)) return true;
    }
  } else {
    const __m256d cv = _mm256_set1_pd(c);
    for (; i + 8 <= count && table[i + 7] <= limit; i += 8) {
      const __m256d d0 =
          _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i)));
      const __m256d d1 =
          _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i + 4)));
      const __m256d q0 = _mm256_div_pd(cv, d0);
      const __m256d q1 = _mm256_div_pd(cv, d1);
      const __m256d w0 = _mm256_cmp_pd(
          q0, _mm256_round_pd(q0, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
      const __m256d w1 = _mm256_cmp_pd(
          q1, _mm256_round_pd(q1, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
      if (_mm256_movemask_pd(_mm256_or_pd(w0, w1))) return true;
    }
  }
  return TablePlain(c, table, i, count, limit);
}

}  // namespace

// 32 consecutive divisors a round, in four independent vectors, so that several divisions
// are in flight at once.
__attribute__((target("avx"))) bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi) {
  const __m256 cv = _mm256_set1_ps(static_cast<float>(c));
  const __m256 hv = _mm256_set1_ps(static_cast<float>(hi));
  const __m256 step = _mm256_set1_ps(32.0f);
  __m256 d0 =
      _mm256_add_ps(_mm256_set1_ps(static_cast<float>(lo)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
  __m256 d1 = _mm256_add_ps(d0, _mm256_set1_ps(8.0f));
  __m256 d2 = _mm256_add_ps(d0, _mm256_set1_ps(16.0f));
  __m256 d3 = _mm256_add_ps(d0, _mm256_set1_ps(24.0f));
  for (int32_t d = lo; d <= hi; d += 32) {
    const __m256 hits = _mm256_or_ps(_mm256_or_ps(HitsPs(cv, d0, hv), HitsPs(cv, d1, hv)),
                                     _mm256_or_ps(HitsPs(cv, d2, hv), HitsPs(cv, d3, hv)));
    if (_mm256_movemask_ps(hits)) return true;
    d0 = _mm256_add_ps(d0, step);
    d1 = _mm256_add_ps(d1, step);
    d2 = _mm256_add_ps(d2, step);
    d3 = _mm256_add_ps(d3, step);
  }
  return false;
}

__attribute__((target("avx"))) bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi) {
  const __m256d cv = _mm256_set1_pd(c);
  const __m256d hv = _mm256_set1_pd(hi);
  const __m256d step = _mm256_set1_pd(16.0);
  __m256d d0 = _mm256_add_pd(_mm256_set1_pd(lo), _mm256_setr_pd(0, 1, 2, 3));
  __m256d d1 = _mm256_add_pd(d0, _mm256_set1_pd(4.0));
  __m256d d2 = _mm256_add_pd(d0, _mm256_set1_pd(8.0));
  __m256d d3 = _mm256_add_pd(d0, _mm256_set1_pd(12.0));
  // d counts in 64 bits: near the top of the range it passes 2^31 - 1.
  for (int64_t d = lo; d <= hi; d += 16) {
    const __m256d hits = _mm256_or_pd(_mm256_or_pd(HitsPd(cv, d0, hv), HitsPd(cv, d1, hv)),
                                      _mm256_or_pd(HitsPd(cv, d2, hv), HitsPd(cv, d3, hv)));
    if (_mm256_movemask_pd(hits)) return true;
    d0 = _mm256_add_pd(d0, step);
    d1 = _mm256_add_pd(d1, step);
    d2 = _mm256_add_pd(d2, step);
    d3 = _mm256_add_pd(d3, step);
  }
  return false;
}

const DivideKernels kAvxKernels = {"avx", DivideRange, DivideTable, FirstEightPlain};

#endif
