// The walk's test in 128-bit registers, four lanes, as the AVX set forms it: vpmulld, and
// AtMost as vpcmpgtd on a candidate and limits biased by 2^31 (primes/walk.h), its hits a vector.
#include "bench/walk_bound.h"

#if SMALLTOOLS_X86

#include <immintrin.h>

#define BOUND_TARGET __attribute__((target("avx")))
#include "bench/walk_bound_loops.h"

namespace {

#include "primes/sets/avx/inverse_lanes.h"

// The set's own lanes, with the barriers that the loops put around them.
struct XmmLanes : AvxInverseLanes {
  BOUND_TARGET static void Keep(Lanes& v) { __asm__ volatile("" : "+x"(v)); }
  BOUND_TARGET static void KeepHits(Hits h) { __asm__ volatile("" : : "x"(h)); }
};

BOUND_TARGET uint64_t XmmMultiply(uint64_t rounds) { return MultiplyAlone<XmmLanes>(rounds); }
BOUND_TARGET uint64_t XmmCompare(uint64_t rounds) { return CompareAlone<XmmLanes>(rounds); }
BOUND_TARGET uint64_t XmmPair(uint64_t rounds) { return Pair<XmmLanes>(rounds); }
BOUND_TARGET uint64_t XmmMix(uint64_t rounds, const uint32_t* inverses, const uint32_t* limits,
                             const int32_t* candidates, int32_t m, uint64_t* hits) {
  return WalkMix<XmmLanes>(rounds, inverses, limits, candidates, m, hits);
}

}  // namespace

const BoundWidth kXmmBound = {"xmm, 128 bits (AVX)",
                              "avx",
                              "vpmulld",
                              "vpcmpgtd",
                              XmmLanes::kLanes,
                              XmmLanes::kRoundGroups,
                              HasAvx,
                              XmmMultiply,
                              XmmCompare,
                              XmmPair,
                              XmmMix};

#endif
