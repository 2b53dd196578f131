// The lanes of the plain set's cache walk (primes/walk.h): K lanes of plain 32-bit arithmetic,
// which the compiler may keep in vector registers where the processor has them, in rounds of G
// groups; the limit of each lane is the largest quotient (2^32 - 1) / d itself. The plain set
// takes four and four (divides.cpp); walk_bound counts the walk's pairs on these lanes in the
// widths and rounds of every set.
#pragma once

#include <cstdint>

template <int32_t K, int32_t G>
struct PlainLanes {
  struct Lanes {
    uint32_t v[static_cast<unsigned>(K)];
  };
  using Hits = uint32_t;  // how many lanes hit
  static constexpr int32_t kLanes = K;
  static constexpr int32_t kRoundGroups = G;

  template <typename F>
  static Lanes Each(F f) {
    Lanes r;
    for (int32_t i = 0; i < K; ++i) r.v[i] = f(i);
    return r;
  }
  static Lanes Broadcast(uint32_t x) {
    return Each([x](int32_t) { return x; });
  }
  static Lanes Load(const int32_t* p) {
    return Each([p](int32_t i) { return static_cast<uint32_t>(p[i]); });
  }
  static Lanes Mul(Lanes a, Lanes b) {
    return Each([&](int32_t i) { return a.v[i] * b.v[i]; });
  }
  static Lanes Sub(Lanes a, Lanes b) {
    return Each([&](int32_t i) { return a.v[i] - b.v[i]; });
  }
  static Lanes Xor(Lanes a, Lanes b) {
    return Each([&](int32_t i) { return a.v[i] ^ b.v[i]; });
  }
  static Lanes Candidate(int32_t c) { return Broadcast(static_cast<uint32_t>(c)); }
  static Lanes Limit(Lanes d) {
    return Each([&](int32_t i) { return UINT32_MAX / d.v[i]; });
  }
  // The number of lanes that hit, counted without a branch. (Counted as kLanes less the misses,
  // it came out wrong from GCC 12 for 64-bit Arm at -O3, in its vectorized form; the kernel
  // tests on that build caught it.)
  static Hits AtMost(Lanes a, Lanes b) {
    Hits hits = 0;
    for (int32_t i = 0; i < K; ++i) hits += static_cast<Hits>(a.v[i] <= b.v[i]);
    return hits;
  }
  static Hits Join(Hits a, Hits b) { return a + b; }
  static bool Any(Hits h) { return h != 0; }
};
