// The searches of the first release, kept as the baseline that the reciprocal kernels are
// measured against: vector division (single precision below 2^24, double above) with a
// run-time check for AVX, and remainders otherwise; FindPrime one candidate at a time, with
// the divisor limit from the square root and floor. A copy, not a call into primes/, so that
// the baseline shares no code with what it measures.
#include "bench/primes_vectordiv.h"

#include <cmath>
#include <cstdint>

#include "common/processor.h"

#if SMALLTOOLS_X86
#include <immintrin.h>
#endif

namespace vectordiv {

namespace {

bool RangePlain(int32_t c, int32_t lo, int32_t hi) {
  for (int32_t d = lo; d <= hi; ++d)
    if (c % d == 0) return true;
  return false;
}

bool TablePlain(int32_t c, const int32_t* table, int32_t from, int32_t count, int32_t limit) {
  for (int32_t i = from; i < count; ++i) {
    if (table[i] > limit) return false;
    if (c % table[i] == 0) return true;
  }
  return false;
}

#if SMALLTOOLS_X86

// Below this bound every candidate, divisor and divisor-plus-step is a whole number that
// single precision holds exactly; the quotient then rounds to a whole number only when it is
// one. Above it double precision does the same for any 32-bit operands.
constexpr int32_t kSingleExact = (1 << 24) - 64;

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

// 32 consecutive divisors a round, in four independent vectors, so that several divisions
// are in flight at once.
__attribute__((target("avx"))) bool RangeSingle(int32_t c, int32_t lo, int32_t hi) {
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

__attribute__((target("avx"))) bool RangeDouble(int32_t c, int32_t lo, int32_t hi) {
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

// Whole groups of eight entries go at once while the group's last, and so largest, entry is
// within the limit; the group that straddles the limit is walked entry by entry. A group is
// read only when all eight of its entries lie below count.
__attribute__((target("avx"))) bool TableVector(int32_t c, const int32_t* table, int32_t count,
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

// The processor family comes from common/processor.h, as everywhere; the check for AVX stays the
// first release's own, made on every call, so that the baseline costs what it cost.
bool HaveAvx() { return __builtin_cpu_supports("avx"); }

#endif

}  // namespace

bool AnyDivisorInRange(int32_t c, int32_t lo, int32_t hi) {
#if SMALLTOOLS_X86
  if (HaveAvx()) return c < kSingleExact ? RangeSingle(c, lo, hi) : RangeDouble(c, lo, hi);
#endif
  return RangePlain(c, lo, hi);
}

bool AnyDivisorInTable(int32_t c, const int32_t* table, int32_t count, int32_t limit) {
#if SMALLTOOLS_X86
  if (HaveAvx()) return TableVector(c, table, count, limit);
#endif
  return TablePlain(c, table, 0, count, limit);
}

namespace {

int32_t DivisorLimit(int32_t candidate) {
  if (candidate < 1) return 0;
  return static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(candidate))));
}

int32_t TrialCheck(int32_t candidate) {
  if (candidate < 3) return 1;
  return AnyDivisorInRange(candidate, 2, candidate - 1) ? 0 : 1;
}

int32_t CachedCheck(int32_t candidate) {
  return AnyDivisorInRange(candidate, 2, DivisorLimit(candidate)) ? 0 : 1;
}

int32_t CachedCheck2(int32_t candidate, const int32_t* table, int32_t known) {
  if (known <= 4) return CachedCheck(candidate);
  return AnyDivisorInTable(candidate, table, known, DivisorLimit(candidate)) ? 0 : 1;
}

}  // namespace

void TrialFindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (TrialCheck(candidate)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;
  }
}

void CachedFindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (CachedCheck2(candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;
  }
}

}  // namespace vectordiv
