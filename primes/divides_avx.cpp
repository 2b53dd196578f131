// Vector division, for processors with AVX: the same answers as the remainder loops, by the
// argument beside kSingleExact in kernels.h, lane by lane.
#include "primes/kernels.h"
#include "primes/lanes_avx.h"

#define PRIMES_LANES_TARGET __attribute__((target("avx")))
#include "primes/lanes.h"

namespace {

PRIMES_LANES_TARGET bool DivideRange(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxSingle, AvxDouble>(c, lo, hi);
}

PRIMES_LANES_TARGET bool DivideTable(int32_t c, const int32_t* table, int32_t count,
                                     int32_t limit) {
  return TableByDivision<AvxSingle, AvxDouble>(c, table, count, limit);
}

}  // namespace

PRIMES_LANES_TARGET bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxSingle>(c, lo, hi);
}

PRIMES_LANES_TARGET bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<AvxDouble>(c, lo, hi);
}

const DivideKernels kAvxKernels = {"avx", HasAvx, DivideRange, DivideTable, FirstEightPlain};
