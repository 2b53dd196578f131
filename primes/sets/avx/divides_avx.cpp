// Vector division, for processors with AVX: the same answers as the remainder loops, by the
// argument beside kSingleExact in kernels.h, lane by lane; and the cache walk by inverses of
// primes/walk.h in four 32-bit lanes, whose multiplication AVX has only at 128 bits.
#include "primes/kernels.h"
#include "primes/lanes_avx.h"
#include "primes/sets/avx/set.h"

#ifdef SMALLTOOLS_SIMDE_AVX
// The tests' second build of this file, against SIMDe, in a namespace of its own
// (set.h).
#define PRIMES_LANES_TARGET
#else
#define PRIMES_LANES_TARGET __attribute__((target("avx")))
#endif
#include "primes/lanes.h"
#include "primes/walk.h"

#ifdef SMALLTOOLS_SIMDE_AVX
namespace avx_emulated {
#endif

namespace {

struct AvxInverseLanes {
  using Lanes = __m128i;
  using Hits = __m128i;
  static constexpr int32_t kLanes = 4;
  static constexpr int32_t kRoundGroups = 8;

  PRIMES_LANES_TARGET static Lanes Broadcast(uint32_t x) {
    return _mm_set1_epi32(static_cast<int32_t>(x));
  }
  PRIMES_LANES_TARGET static Lanes Load(const int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  PRIMES_LANES_TARGET static Lanes Mul(Lanes a, Lanes b) { return _mm_mullo_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Sub(Lanes a, Lanes b) { return _mm_sub_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Xor(Lanes a, Lanes b) { return _mm_xor_si128(a, b); }
  // The lanes compare signed: a candidate's top bit is flipped, and so its products'
  // (primes/walk.h). The flip is made in the lanes, after the candidate is read into all of them at
  // once: made before, in a general register, it cost a move into the vector unit, and the walk ran
  // slower.
  PRIMES_LANES_TARGET static Lanes Candidate(int32_t c) {
    return _mm_xor_si128(_mm_set1_epi32(c), _mm_set1_epi32(INT32_MIN));
  }
  PRIMES_LANES_TARGET static Lanes Limit(Lanes d) {
    const Lanes limit =
        _mm_cvttps_epi32(_mm_div_ps(_mm_set1_ps(kLimitDividend), _mm_cvtepi32_ps(d)));
    return _mm_add_epi32(limit, _mm_set1_epi32(INT32_MIN + 1));
  }
  PRIMES_LANES_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm_cmpgt_epi32(b, a); }
  PRIMES_LANES_TARGET static Hits Join(Hits a, Hits b) { return _mm_or_si128(a, b); }
  PRIMES_LANES_TARGET static bool Any(Hits h) { return !_mm_testz_si128(h, h); }
};

PRIMES_LANES_TARGET bool DivideRange(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxSingle, AvxDouble>(c, lo, hi);
}

PRIMES_LANES_TARGET void WalkAvx(const int32_t* table, const int32_t* candidates,
                                 const int32_t* counts, int32_t m, bool* divisible) {
  WalkByInverses<AvxInverseLanes>(table, candidates, counts, m, divisible);
}

}  // namespace

PRIMES_LANES_TARGET bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxSingle>(c, lo, hi);
}

PRIMES_LANES_TARGET bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxDouble>(c, lo, hi);
}

#ifdef SMALLTOOLS_SIMDE_AVX
const DivideKernels kAvxKernels = {"avx-emulated", AnyProcessor, DivideRange,
                                   WalkAvx,        PackPlain,    false};

}  // namespace avx_emulated
#else
const DivideKernels kAvxKernels = {"avx", HasAvx, DivideRange, WalkAvx, PackPlain, true};
#endif
