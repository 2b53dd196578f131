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

#include "primes/sets/avx/inverse_lanes.h"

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
