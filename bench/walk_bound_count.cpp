// How many multiply-compare pairs the walk of primes/walk.h makes on a batch: a model from the
// batch and its answers, and a direct count by the walk itself, which walk_bound holds the model
// to.
//
// The model. The walk in K lanes takes the candidates of the batch whose count is above 0. While
// i + GK is at most the shortest of their counts, it runs rounds of G groups of K entries, and
// every candidate still walking takes the round whole: G pairs. A candidate leaves after the
// round that holds its first dividing entry f. So with R = shortest / GK rounds and i0 = GK R, a
// candidate with f < i0 takes G (f / GK + 1) pairs. Any other takes the GR pairs of the rounds,
// then one pair a group of K entries from i0 on, up to the group that holds f, where it leaves,
// or, dividing by none of its entries, up to the group that holds its last entry, count - 1: a
// group that ends past its count costs it one pair still, against a group of its own entries
// (its inverses formed for it alone, which is no pair more). That is (min(f, count - 1) - i0) / K
// + 1 pairs, none when its count is i0 itself.
#include <cstdint>

#include "bench/walk_bound.h"
#include "primes/kernels.h"
#include "primes/plain_lanes.h"

uint32_t InverseOf(uint32_t d) {
  uint32_t x = (3 * d) ^ 2;  // an inverse modulo 2^5, each step doubling the bits
  for (int step = 0; step < 3; ++step) x *= 2 - d * x;
  return x;
}

int32_t FirstDivisor(const uint32_t* inverse, const uint32_t* limit, int32_t c, int32_t count) {
  const auto u = static_cast<uint32_t>(c);
  for (int32_t i = 0; i < count; ++i)
    if (u * inverse[i] <= limit[i]) return i;
  return count;
}

int64_t ModelPairs(int32_t lanes, int32_t groups, const int32_t* counts, const int32_t* first,
                   int32_t m) {
  const int32_t round = groups * lanes;
  int32_t shortest = INT32_MAX;
  for (int32_t j = 0; j < m; ++j)
    if (counts[j] > 0) shortest = counts[j] < shortest ? counts[j] : shortest;
  if (shortest == INT32_MAX) return 0;
  const int32_t rounds = shortest / round;
  const int32_t i0 = rounds * round;
  int64_t pairs = 0;
  for (int32_t j = 0; j < m; ++j) {
    if (counts[j] <= 0) continue;
    if (first[j] < i0) {
      pairs += groups * (first[j] / round + 1);
      continue;
    }
    pairs += groups * rounds;
    const int32_t last = first[j] < counts[j] ? first[j] : counts[j] - 1;
    if (counts[j] > i0) pairs += (last - i0) / lanes + 1;
  }
  return pairs;
}

namespace {

// The plain set's lanes, in K lanes and rounds of G groups, counting their comparisons: the walk
// compares only in its test of a candidate against a group, once a pair. The counter belongs to
// the type, since the walk takes the lanes as a type and calls them without an object.
template <int K, int G>
struct CountingLanes : PlainLanes<K, G> {
  using Base = PlainLanes<K, G>;
  static inline int64_t compares = 0;
  static typename Base::Hits AtMost(typename Base::Lanes a, typename Base::Lanes b) {
    ++compares;
    return Base::AtMost(a, b);
  }
};

}  // namespace

#define PRIMES_LANES_TARGET
#include "primes/walk.h"

namespace {

template <int K, int G>
int64_t Counted(const int32_t* table, const int32_t* candidates, const int32_t* counts, int32_t m,
                bool* divisible) {
  CountingLanes<K, G>::compares = 0;
  WalkByInverses<CountingLanes<K, G>>(table, candidates, counts, m, divisible);
  return CountingLanes<K, G>::compares;
}

}  // namespace

int64_t CountedPairs(int32_t lanes, int32_t groups, const int32_t* table, const int32_t* candidates,
                     const int32_t* counts, int32_t m, bool* divisible) {
  if (lanes == 16) return Counted<16, 4>(table, candidates, counts, m, divisible);
  if (lanes == 8) return Counted<8, 8>(table, candidates, counts, m, divisible);
  if (groups == 8) return Counted<4, 8>(table, candidates, counts, m, divisible);
  return Counted<4, 4>(table, candidates, counts, m, divisible);
}
