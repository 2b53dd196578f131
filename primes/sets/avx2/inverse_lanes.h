// The lanes of the AVX2 set's cache walk (primes/walk.h), eight 32-bit integers: the set's own
// walk takes them, and so does bench/walk_bound, which measures the walk's test in the set's own
// form. This header includes nothing: the file that includes it has the instructions declared,
// the processor's or SIMDe's, defines PRIMES_LANES_TARGET and includes primes/walk.h first, and
// includes it inside the namespace that its lanes belong to, where the emulated builds' own
// instructions are found.

struct Avx2InverseLanes {
  using Lanes = __m256i;
  using Hits = __m256i;
  static constexpr int32_t kLanes = 8;
  static constexpr int32_t kRoundGroups = 8;

  PRIMES_LANES_TARGET static Lanes Broadcast(uint32_t x) {
    return _mm256_set1_epi32(static_cast<int32_t>(x));
  }
  PRIMES_LANES_TARGET static Lanes Load(const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  PRIMES_LANES_TARGET static Lanes Mul(Lanes a, Lanes b) { return _mm256_mullo_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Sub(Lanes a, Lanes b) { return _mm256_sub_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Xor(Lanes a, Lanes b) { return _mm256_xor_si256(a, b); }
  // The lanes compare signed: a candidate's top bit is flipped, and so its products'
  // (primes/walk.h). The flip is made in the lanes, after the candidate is read into all of them at
  // once: made before, in a general register, it cost a move into the vector unit, and the walk ran
  // slower.
  PRIMES_LANES_TARGET static Lanes Candidate(int32_t c) {
    return _mm256_xor_si256(_mm256_set1_epi32(c), _mm256_set1_epi32(INT32_MIN));
  }
  PRIMES_LANES_TARGET static Lanes Limit(Lanes d) {
    const Lanes limit =
        _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(kLimitDividend), _mm256_cvtepi32_ps(d)));
    return InForm(limit);
  }
  // A limit T in the form that AtMost compares with: T + 1 - 2^31 (primes/walk.h).
  PRIMES_LANES_TARGET static Lanes InForm(Lanes t) {
    return _mm256_add_epi32(t, _mm256_set1_epi32(INT32_MIN + 1));
  }
  PRIMES_LANES_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm256_cmpgt_epi32(b, a); }
  PRIMES_LANES_TARGET static Hits Join(Hits a, Hits b) { return _mm256_or_si256(a, b); }
  PRIMES_LANES_TARGET static bool Any(Hits h) { return !_mm256_testz_si256(h, h); }
};
