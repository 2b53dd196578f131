// The walk's test in 256-bit registers, eight lanes, as the AVX2 set forms it: vpmulld, and
// AtMost as vpcmpgtd on a candidate and limits biased by 2^31 (primes/walk.h), its hits a vector.
#include "bench/walk_bound.h"

#if SMALLTOOLS_X86

#include <immintrin.h>

#define BOUND_TARGET __attribute__((target("avx2")))
#include "bench/walk_bound_loops.h"

namespace {

struct YmmLanes {
  using Lanes = __m256i;
  using Hits = __m256i;
  static constexpr int32_t kLanes = 8;
  static constexpr int32_t kRoundGroups = 8;  // as the set's walk takes them

  BOUND_TARGET static Lanes Broadcast(uint32_t x) {
    return _mm256_set1_epi32(static_cast<int32_t>(x));
  }
  BOUND_TARGET static Lanes Load(const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  BOUND_TARGET static Lanes Mul(Lanes a, Lanes b) { return _mm256_mullo_epi32(a, b); }
  BOUND_TARGET static Lanes Candidate(int32_t c) {
    return _mm256_xor_si256(_mm256_set1_epi32(c), _mm256_set1_epi32(INT32_MIN));
  }
  BOUND_TARGET static Lanes InForm(Lanes t) {
    return _mm256_add_epi32(t, _mm256_set1_epi32(INT32_MIN + 1));
  }
  BOUND_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm256_cmpgt_epi32(b, a); }
  BOUND_TARGET static Hits Join(Hits a, Hits b) { return _mm256_or_si256(a, b); }
  BOUND_TARGET static bool Any(Hits h) { return !_mm256_testz_si256(h, h); }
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
                              8,
                              YmmLanes::kRoundGroups,
                              HasAvx2,
                              YmmMultiply,
                              YmmCompare,
                              YmmPair,
                              YmmMix};

#endif
