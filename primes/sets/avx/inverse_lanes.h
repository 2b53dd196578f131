// The lanes of the AVX set's cache walk (primes/walk.h), four 32-bit integers: the set's own
// walk takes them, and so does bench/walk_bound, which measures the walk's test in the set's own
// form. This header includes nothing: the file that includes it has the instructions declared,
// the processor's or SIMDe's, defines PRIMES_LANES_TARGET and includes primes/walk.h first, and
// includes it inside the namespace that its lanes belong to, where the emulated builds' own
// instructions are found.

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
    return InForm(limit);
  }
  // A limit T in the form that AtMost compares with: T + 1 - 2^31 (primes/walk.h).
  PRIMES_LANES_TARGET static Lanes InForm(Lanes t) {
    return _mm_add_epi32(t, _mm_set1_epi32(INT32_MIN + 1));
  }
  PRIMES_LANES_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm_cmpgt_epi32(b, a); }
  PRIMES_LANES_TARGET static Hits Join(Hits a, Hits b) { return _mm_or_si128(a, b); }
  PRIMES_LANES_TARGET static bool Any(Hits h) { return !_mm_testz_si128(h, h); }
};
