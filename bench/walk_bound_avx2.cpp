// The walk's test in 256-bit registers, eight lanes, as the AVX2 set forms it: vpmulld, and
// AtMost as vpcmpgtd on a candidate and limits biased by 2^31 (primes/walk.h), its hits a vector.
#include "bench/walk_bound.h"

#if SMALLTOOLS_X86

#include <immintrin.h>

#define BOUND_TARGET __attribute__((target("avx2")))
#include "bench/walk_bound_loops.h"

namespace {

#include "primes/sets/avx2/inverse_lanes.h"

// The set's own lanes, with the barriers that the loops put around them.
struct YmmLanes : Avx2InverseLanes {
  BOUND_TARGET static void Keep(Lanes& v) { __asm__ volatile("" : "+x"(v)); }
  BOUND_TARGET static void KeepHits(Hits h) { __asm__ volatile("" : : "x"(h)); }
};

BOUND_TARGET uint64_t YmmMultiply(uint64_t rounds) { return MultiplyAlone<YmmLanes>(rounds); }
BOUND_TARGET uint64_t YmmCompare(uint64_t rounds) { return CompareAlone<YmmLanes>(rounds); }
BOUND_TARGET uint64_t YmmPair(uint64_t rounds) { return Pair<YmmLanes>(rounds); }
BOUND_TARGET uint64_t YmmMix(uint64_t rounds, const uint32_t* inverses, const uint32_t* limits,
                             const int32_t* candidates, int32_t m, uint64_t* hits) {
  return WalkMix<YmmLanes>(rounds, inverses, limits, candidates, m, hits);
}

}  // namespace

const BoundWidth kYmmBound = {"ymm, 256 bits (AVX2)",
                              "avx2",
                              "vpmulld",
                              "vpcmpgtd",
                              YmmLanes::kLanes,
                              YmmLanes::kRoundGroups,
                              HasAvx2,
                              YmmMultiply,
                              YmmCompare,
                              YmmPair,
                              YmmMix};

#endif
