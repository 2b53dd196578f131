// The walk's test in 512-bit registers, sixteen lanes, as the AVX-512 set forms it: vpmulld, and
// vpcmpud into a mask register.
#include "bench/walk_bound.h"

#if SMALLTOOLS_X86

// GCC 12 warns of uninitialised values inside its own AVX-512 headers, as divides_avx512.cpp
// says; the warnings stay on for this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#define BOUND_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#include "bench/walk_bound_loops.h"

namespace {

#include "primes/sets/avx512/inverse_lanes.h"

// The set's own lanes, with the barriers that the loops put around them.
struct ZmmLanes : Avx512InverseLanes {
  BOUND_TARGET static void Keep(Lanes& v) { __asm__ volatile("" : "+v"(v)); }
  BOUND_TARGET static void KeepHits(Hits h) { __asm__ volatile("" : : "k"(h)); }
};

BOUND_TARGET uint64_t ZmmMultiply(uint64_t rounds) { return MultiplyAlone<ZmmLanes>(rounds); }
BOUND_TARGET uint64_t ZmmCompare(uint64_t rounds) { return CompareAlone<ZmmLanes>(rounds); }
BOUND_TARGET uint64_t ZmmPair(uint64_t rounds) { return Pair<ZmmLanes>(rounds); }
BOUND_TARGET uint64_t ZmmMix(uint64_t rounds, const uint32_t* inverses, const uint32_t* limits,
                             const int32_t* candidates, int32_t m, uint64_t* hits) {
  return WalkMix<ZmmLanes>(rounds, inverses, limits, candidates, m, hits);
}

}  // namespace

const BoundWidth kZmmBound = {"zmm, 512 bits (AVX-512F)",
                              "avx512",
                              "vpmulld",
                              "vpcmpud into a mask",
                              ZmmLanes::kLanes,
                              ZmmLanes::kRoundGroups,
                              HasAvx512,
                              ZmmMultiply,
                              ZmmCompare,
                              ZmmPair,
                              ZmmMix};

#endif
