// The loops of a BoundWidth (walk_bound.h), written once over the lanes of a width. A file that
// includes this header defines BOUND_TARGET as the target attribute its lanes need, and gives a
// type L: the lanes of a set's walk (primes/sets/NAME/inverse_lanes.h, which this header makes
// ready to include, with PRIMES_LANES_TARGET as BOUND_TARGET), which have
//   L::Lanes, L::Hits, L::kLanes, L::kRoundGroups, Broadcast, Candidate, Load, Mul, AtMost,
//   Join, Any                      as in primes/walk.h
//   InForm(t)                      limits t in the form that AtMost compares with
// and, of its own,
//   Keep(v), KeepHits(h)           an empty asm that the compiler must take to read v (or h)
//                                  and, for Keep, to change it: no instruction, but no value can
//                                  be computed once for every round, nor left uncomputed
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef BOUND_TARGET
#error "define BOUND_TARGET before including bench/walk_bound_loops.h"
#endif

// The round's join is the walk's own (RoundHits), in this file's lanes.
#include "primes/kernels.h"
#define PRIMES_LANES_TARGET BOUND_TARGET
#include "primes/walk.h"

namespace {

// Independent chains a round: a multiplication has a latency of a few cycles and the processor
// may start two a cycle, so each loop keeps twelve in flight, more than it can overlap.
constexpr int kChains = 12;

// Twelve vectors of distinct odd lanes.
template <typename L>
BOUND_TARGET inline void Fill(typename L::Lanes (&v)[kChains]) {
#pragma GCC unroll 12
  for (int i = 0; i < kChains; ++i)
    v[i] = L::Broadcast(2654435761u + 2u * static_cast<uint32_t>(i));
}

// Each chain multiplied by the same factor every round: a chain of dependent multiplications
// each, which the compiler cannot fold into fewer, since Keep makes every product an unknown.
template <typename L>
BOUND_TARGET uint64_t MultiplyAlone(uint64_t rounds) {
  typename L::Lanes acc[kChains];
  Fill<L>(acc);
  typename L::Lanes factor = L::Broadcast(0x9e3779b1u);
  L::Keep(factor);
  for (uint64_t r = 0; r < rounds; ++r) {
#pragma GCC unroll 12
    for (int i = 0; i < kChains; ++i) {
      acc[i] = L::Mul(acc[i], factor);
      L::Keep(acc[i]);
    }
  }
  return rounds * kChains;
}

// A comparison of each vector with the limit every round; Keep makes each vector new to the
// compiler, so the comparisons stay in the loop, and KeepHits makes each used.
template <typename L>
BOUND_TARGET uint64_t CompareAlone(uint64_t rounds) {
  typename L::Lanes x[kChains];
  Fill<L>(x);
  typename L::Lanes limit = L::Broadcast(0x40000000u);
  L::Keep(limit);
  for (uint64_t r = 0; r < rounds; ++r) {
#pragma GCC unroll 12
    for (int i = 0; i < kChains; ++i) {
      L::Keep(x[i]);
      L::KeepHits(L::AtMost(x[i], limit));
    }
  }
  return rounds * kChains;
}

// The test of a candidate against a group: the product, then its comparison with the limit.
template <typename L>
BOUND_TARGET uint64_t Pair(uint64_t rounds) {
  typename L::Lanes x[kChains];
  Fill<L>(x);
  typename L::Lanes inverse = L::Broadcast(0xaaaaaaabu);  // the inverse of 3
  typename L::Lanes limit = L::Broadcast(0x55555555u);
  L::Keep(inverse);
  L::Keep(limit);
  for (uint64_t r = 0; r < rounds; ++r) {
#pragma GCC unroll 12
    for (int i = 0; i < kChains; ++i) {
      L::Keep(x[i]);
      L::KeepHits(L::AtMost(L::Mul(x[i], inverse), limit));
    }
  }
  return rounds * kChains;
}

// The inner loop of a round of the walk, without the list of the candidates still walking: each
// candidate broadcast, its pairs against the L::kRoundGroups groups of a round, their hits
// joined by the walk's RoundHits and tested, the answer counted without a branch, as the walk
// writes it.
template <typename L>
BOUND_TARGET uint64_t WalkMix(uint64_t rounds, const uint32_t* inverses, const uint32_t* limits,
                              const int32_t* candidates, int32_t m, uint64_t* hits) {
  constexpr int32_t k = L::kLanes;
  constexpr int32_t groups = L::kRoundGroups;
  const auto* inv = reinterpret_cast<const int32_t*>(inverses);
  const auto* lim = reinterpret_cast<const int32_t*>(limits);
  InverseGroup<L> g[static_cast<std::size_t>(groups)];
  for (int32_t q = 0; q < groups; ++q)
    g[q] = {L::Load(inv + q * k), L::InForm(L::Load(lim + q * k))};
  uint64_t count = 0;
  for (uint64_t r = 0; r < rounds; ++r) {
    // The candidates are read again every round, so no round's sum can be taken for the next.
    __asm__ volatile("" ::: "memory");
    for (int32_t j = 0; j < m; ++j) count += L::Any(RoundHits<L, 0, groups>(g, candidates[j]));
  }
  *hits = rounds == 0 ? 0 : count / rounds;
  return rounds * static_cast<uint64_t>(m) * static_cast<uint64_t>(groups);
}

}  // namespace
