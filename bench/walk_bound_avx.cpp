// The walk's test in 128-bit registers, four lanes, as the AVX set forms it: vpmulld, and
// AtMost as vpcmpgtd on a candidate and limits biased by 2^31 (primes/walk.h), its hits a vector.
#include "bench/walk_bound.h"

#if SMALLTOOLS_X86

#include <immintrin.h>

#define BOUND_TARGET __attribute__((target("avx")))
#include "bench/walk_bound_loops.h"

namespace {

struct XmmLanes {
  using Lanes = __m128i;
  using Hits = __m128i;
  static constexpr int32_t kLanes = 4;
  static constexpr int32_t kRoundGroups = 8;  // as the set's walk takes them

  BOUND_TARGET static Lanes Broadcast(uint32_t x) {
    return _mm_set1_epi32(static_cast<int32_t>(x));
  }
  BOUND_TARGET static Lanes Load(const int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  BOUND_TARGET static Lanes Mul(Lanes a, Lanes b) { return _mm_mullo_epi32(a, b); }
  BOUND_TARGET static Lanes Candidate(int32_t c) {
    return _mm_xor_si128(_mm_set1_epi32(c), _mm_set1_epi32(INT32_MIN));
  }
  BOUND_TARGET static Lanes InForm(Lanes t) {
    return _mm_add_epi32(t, _mm_set1_epi32(INT32_MIN + 1));
  }
  BOUND_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm_cmpgt_epi32(b, a); }
  BOUND_TARGET static Hits Join(Hits a, Hits b) { return _mm_or_si128(a, b); }
  BOUND_TARGET static bool Any(Hits h) { return !_mm_testz_si128(h, h); }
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

const BoundWidth kXmmBound = {
    "xmm, 128 bits (AVX)", "avx",      "vpmulld", "vpcmpgtd", 4, XmmLanes::kRoundGroups, HasAvx,
    XmmMultiply,           XmmCompare, XmmPair,   XmmMix};

#endif
