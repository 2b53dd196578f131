// The lanes of the AVX-512 set's cache walk (primes/walk.h), sixteen 32-bit integers: the set's
// own walk takes them, and so does bench/walk_bound, which measures the walk's test in the set's
// own form. This header includes nothing: the file that includes it has the instructions
// declared, the processor's or SIMDe's, defines PRIMES_LANES_TARGET and includes primes/walk.h
// first, and includes it inside the namespace that its lanes belong to, where the emulated
// builds' own instructions are found.
//
// The lanes of a test are a mask register. The division rounds in the current mode, which the
// argument of primes/walk.h allows.
struct Avx512InverseLanes {
  using Lanes = __m512i;
  using Hits = __mmask16;
  static constexpr int32_t kLanes = 16;
  static constexpr int32_t kRoundGroups = 4;

  PRIMES_LANES_TARGET static Lanes Broadcast(uint32_t x) {
    return _mm512_set1_epi32(static_cast<int32_t>(x));
  }
  PRIMES_LANES_TARGET static Lanes Load(const int32_t* p) { return _mm512_loadu_si512(p); }
  PRIMES_LANES_TARGET static Lanes Mul(Lanes a, Lanes b) { return _mm512_mullo_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Sub(Lanes a, Lanes b) { return _mm512_sub_epi32(a, b); }
  PRIMES_LANES_TARGET static Lanes Xor(Lanes a, Lanes b) { return _mm512_xor_si512(a, b); }
  PRIMES_LANES_TARGET static Lanes Candidate(int32_t c) {
    return Broadcast(static_cast<uint32_t>(c));
  }
  PRIMES_LANES_TARGET static Lanes Limit(Lanes d) {
    return _mm512_cvttps_epi32(
        _mm512_div_ps(_mm512_set1_ps(kLimitDividend), _mm512_cvtepi32_ps(d)));
  }
  // A limit T in the form that AtMost compares with: T itself, as the lanes compare unsigned.
  PRIMES_LANES_TARGET static Lanes InForm(Lanes t) { return t; }
  PRIMES_LANES_TARGET static Hits AtMost(Lanes a, Lanes b) { return _mm512_cmple_epu32_mask(a, b); }
  static Hits Join(Hits a, Hits b) { return a | b; }
  static bool Any(Hits h) { return h != 0; }
};
