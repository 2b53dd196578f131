// The lanes of AVX for the vector division of primes/lanes.h, eight floats or four doubles, which
// the AVX and AVX2 sets share. The divisions are IEEE's, correctly rounded, and a quotient
// rounded toward zero is unchanged exactly when it has no fraction. In the emulated builds of
// those sets (SMALLTOOLS_SIMDE_AVX) the same lanes are SIMDe's, on any processor. Each file that
// includes this header has its own copy, so that the native lanes and the emulated ones, alike
// in name, never meet at link time.
#pragma once

#include <cstdint>

#ifdef SMALLTOOLS_SIMDE_AVX
#include "primes/simde_avx2.h"
#define PRIMES_AVX
#else
#include <immintrin.h>
#define PRIMES_AVX __attribute__((target("avx")))
#endif

namespace {

struct AvxSingle {
  using Real = __m256;
  using Mask = __m256;
  using Counter = int32_t;  // below kSingleExact no divisor a round past hi reaches 2^31
  static constexpr int32_t kLanes = 8;

  PRIMES_AVX static Real Broadcast(int32_t x) { return _mm256_set1_ps(static_cast<float>(x)); }
  PRIMES_AVX static Real Iota() { return _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7); }
  PRIMES_AVX static Real Add(Real a, Real b) { return _mm256_add_ps(a, b); }
  PRIMES_AVX static Real Div(Real a, Real b) { return _mm256_div_ps(a, b); }
  PRIMES_AVX static Mask AtMost(Real a, Real b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  PRIMES_AVX static Mask Whole(Real q) {
    return _mm256_cmp_ps(q, _mm256_round_ps(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
  }
  PRIMES_AVX static Mask And(Mask a, Mask b) { return _mm256_and_ps(a, b); }
  PRIMES_AVX static Mask Or(Mask a, Mask b) { return _mm256_or_ps(a, b); }
  PRIMES_AVX static bool Any(Mask m) { return _mm256_movemask_ps(m) != 0; }
};

struct AvxDouble {
  using Real = __m256d;
  using Mask = __m256d;
  using Counter = int64_t;  // near the top of the range a divisor a round past hi passes 2^31 - 1
  static constexpr int32_t kLanes = 4;

  PRIMES_AVX static Real Broadcast(int32_t x) { return _mm256_set1_pd(x); }
  PRIMES_AVX static Real Iota() { return _mm256_setr_pd(0, 1, 2, 3); }
  PRIMES_AVX static Real Add(Real a, Real b) { return _mm256_add_pd(a, b); }
  PRIMES_AVX static Real Div(Real a, Real b) { return _mm256_div_pd(a, b); }
  PRIMES_AVX static Mask AtMost(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  PRIMES_AVX static Mask Whole(Real q) {
    return _mm256_cmp_pd(q, _mm256_round_pd(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
  }
  PRIMES_AVX static Mask And(Mask a, Mask b) { return _mm256_and_pd(a, b); }
  PRIMES_AVX static Mask Or(Mask a, Mask b) { return _mm256_or_pd(a, b); }
  PRIMES_AVX static bool Any(Mask m) { return _mm256_movemask_pd(m) != 0; }
};

}  // namespace

#undef PRIMES_AVX
