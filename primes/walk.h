// The cache walk of every set (DivideKernels::walk), written once over the few integer
// operations of its lanes: a batch of candidates against the table, by exact modular inverses.
//
// Why it gives the answers of the remainder loop: an odd d has an inverse d' modulo 2^32
// (d d' = 1 modulo 2^32), and multiplying by d' modulo 2^32 permutes the 32-bit values. For a
// candidate c from 0 to 2^31 - 1 take k = c d' modulo 2^32, so that k d = c modulo 2^32. If d
// divides c, k is c / d, at most (2^31 - 1) / d. If not, the whole number k d is not c but
// differs from it by a multiple of 2^32, and both are at least 0, so k d >= 2^32 and
// k >= 2^32 / d. So d divides c exactly when k <= T, for any T from (2^31 - 1) / d to below
// 2^32 / d: one multiplication and one comparison a test, with no rounding in the test itself
// (Granlund and Montgomery, 1994; Lemire, Kaser and Kurz, 2019).
//
// The inverse: x = 3d XOR 2 is an inverse of odd d modulo 2^5 (modulo 2^5 it depends only on d
// modulo 2^5, so the sixteen odd residues show it), and a step x <- x (2 - d x) turns an
// inverse modulo 2^j into one modulo 2^2j (if d x = 1 + m 2^j, then d x (2 - d x) =
// 1 - m^2 2^2j), so three steps give one modulo 2^40, and so modulo 2^32.
//
// Where a type of lanes compares only signed numbers in one instruction (AVX and AVX2), the
// candidate's top bit is flipped before the multiplication (L::Candidate): c + 2^31 times the
// odd d' is k + 2^31 modulo 2^32, so the product's top bit is flipped too, and k <= T exactly
// when k + 2^31, read as a signed number, is below T + 1 - 2^31, the limit in that form.
//
// The limit T of each lane type (L::Limit) lies within that window. The vector ones are
// 3 * 2^30 (kLimitDividend) divided by d in single precision, exact operands for d below 2^24,
// and rounded toward zero: the quotient lies within a relative 2^-23 of its exact value in any
// rounding mode, so T > 3 * 2^30 / d (1 - 2^-23) - 1, which is at least 2^31 / d for every d up
// to 2^29, and T <= 3 * 2^30 / d (1 + 2^-23) < 2^32 / d. T is below 2^31, so its conversion is
// exact and in range.
//
// The inverses and limits are formed in registers, a group of kLanes entries at a time, and
// every candidate of the batch still walking is tried against the group before the next is
// read: the cost of forming them is shared by the batch, and each group of entries is read once
// a batch rather than once a candidate (but for the last group of a candidate whose count ends
// inside it).
//
// A file that includes this header defines PRIMES_LANES_TARGET first, as for primes/lanes.h,
// and instantiates WalkByInverses there only. A type of lanes L provides:
//   L::Lanes        a vector of L::kLanes 32-bit unsigned integers
//   L::kRoundGroups the groups of kLanes entries a round tries each candidate against, their
//                   hits joined before one test: more groups share the test and the list's
//                   upkeep among more pairs, but a candidate that a round's first group divides
//                   still takes the rest of the round. The sets chose theirs by measurement:
//                   AVX-512 4, whose rounds already span 64 entries (8 ran 10% slower at
//                   1,000,000 primes); AVX and AVX2 8, whose inverses that the 16 registers do
//                   not hold are read from the stack as operands (4 ran 14% to 16% slower at
//                   10,000,000 primes, 16 slower again); Advanced SIMD and the plain set 4
//   L::Hits         the lanes where a test holds: a vector of all-ones lanes there and zero
//                   lanes elsewhere (AVX, AVX2, Advanced SIMD), a mask register (AVX-512), or,
//                   for the plain set, how many lanes it holds in
//   Broadcast(x)    every lane x
//   Candidate(c)    the lanes that the inverses multiply for candidate c: c in every lane, or c
//                   with its top bit flipped where AtMost compares signed
//   Load(p)         the entries p[0] to p[kLanes - 1]
//   Mul(a, b), Sub(a, b), Xor(a, b): lane by lane, modulo 2^32
//   Limit(d)        a T as above, lane by lane, for odd d from 3 to 2^24 - 1, in the form that
//                   AtMost compares with
//   AtMost(k, t)    the hits where the product k is at most the limit T, both as the lanes form
//                   them (Candidate and Limit)
//   Join(a, b)      the hits of both: the lanes of either, or, for the plain set, the sum
//   Any(h)          whether h holds a hit
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#ifndef PRIMES_LANES_TARGET
#error "define PRIMES_LANES_TARGET before including primes/walk.h"
#endif

namespace {

// The dividend of the vector lanes' limits: 3 * 2^30 / d lies in the middle of the window, far
// enough from both ends that the rounding of the division keeps it inside.
constexpr float kLimitDividend = 0x3p30f;

// The inverses and the limits of a group of entries.
template <typename L>
struct InverseGroup {
  typename L::Lanes inverse;
  typename L::Lanes limit;
};

template <typename L>
PRIMES_LANES_TARGET inline InverseGroup<L> Inverses(typename L::Lanes d) {
  const typename L::Lanes two = L::Broadcast(2);
  typename L::Lanes x = L::Xor(L::Mul(d, L::Broadcast(3)), two);
  x = L::Mul(x, L::Sub(two, L::Mul(d, x)));
  x = L::Mul(x, L::Sub(two, L::Mul(d, x)));
  x = L::Mul(x, L::Sub(two, L::Mul(d, x)));
  return {x, L::Limit(d)};
}

// The hits of the group's lanes whose entry divides c.
template <typename L>
PRIMES_LANES_TARGET inline typename L::Hits GroupDivides(const InverseGroup<L>& g, int32_t c) {
  return L::AtMost(L::Mul(L::Candidate(c), g.inverse), g.limit);
}

// The hits of groups g[from] to g[to - 1], joined as a tree, so that no join waits on more
// than the depth of the tree.
template <typename L, int32_t from, int32_t to>
PRIMES_LANES_TARGET inline typename L::Hits RoundHits(const InverseGroup<L>* g, int32_t c) {
  if constexpr (to - from == 1) {
    return GroupDivides(g[from], c);
  } else {
    constexpr int32_t middle = from + (to - from) / 2;
    return L::Join(RoundHits<L, from, middle>(g, c), RoundHits<L, middle, to>(g, c));
  }
}

// The entries p[0] to p[n - 1], for 1 <= n < kLanes, and p[0] again in the other lanes, which
// leaves the answer as it is: no entry from p[n] on is read.
template <typename L>
PRIMES_LANES_TARGET inline typename L::Lanes LoadFirst(const int32_t* p, int32_t n) {
  int32_t entries[L::kLanes];
  for (int32_t i = 0; i < L::kLanes; ++i) entries[i] = p[i < n ? i : 0];
  return L::Load(entries);
}

// Sets divisible[j] when one of table[0] to table[counts[j] - 1] divides candidates[j], and
// clears it when none does, for j < m; DivideKernels::walk says what the arguments must be.
// The candidates still walking are kept packed at the front of a list of their own, so that a
// round tries each with no test of whether it is still walking. The list lives on the stack,
// one index a candidate of the batch, as the search's own arrays do.
//
// Whether a candidate is divisible is what cannot be foreseen, so no branch of the rounds rests
// on it: each candidate of a round is written back at the end of the list, and the end moves
// past it only when no group of the round divides it. The list keeps its order, and a candidate
// that leaves it has its answer written as it leaves. The last groups, which most candidates
// leave on their count alone, drop a candidate from the list as it leaves: written without the
// branch, they ran no faster.
template <typename L>
PRIMES_LANES_TARGET void WalkByInverses(const int32_t* table, const int32_t* candidates,
                                        const int32_t* counts, int32_t m, bool* divisible) {
  constexpr int32_t kLanes = L::kLanes;
  int32_t walking[kWalkBatch];  // indices of the candidates
  int32_t n = 0;
  int32_t shortest = INT32_MAX;
  int32_t longest = 0;
  for (int32_t j = 0; j < m; ++j) {
    divisible[j] = false;
    if (counts[j] <= 0) continue;
    walking[n++] = j;
    shortest = std::min(shortest, counts[j]);
    longest = std::max(longest, counts[j]);
  }
  int32_t i = 0;
  // Rounds of kGroups groups that every walking candidate takes whole, the groups' inverses and
  // limits formed once a round.
  constexpr int32_t kGroups = L::kRoundGroups;
  for (; n != 0 && i + kGroups * kLanes <= shortest; i += kGroups * kLanes) {
    InverseGroup<L> g[static_cast<std::size_t>(kGroups)];
    for (int32_t q = 0; q < kGroups; ++q) g[q] = Inverses<L>(L::Load(table + i + q * kLanes));
    int32_t kept = 0;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t j = walking[k];
      const int32_t c = candidates[j];
      const bool hit = L::Any(RoundHits<L, 0, kGroups>(g, c));
      divisible[j] = hit;
      walking[kept] = j;
      kept += !hit;
    }
    n = kept;
  }
  // Drops walking[k] from the list, its place taken by the last.
  const auto drop = [&walking, &n](int32_t k) { walking[k] = walking[--n]; };
  // The rest: each group as far as the longest count reaches, its other lanes holding its first
  // entry again; a candidate whose count ends before that takes a group of its own last entries.
  // So no entry at or past a candidate's count is tried, nor any past the longest read.
  for (; n != 0 && i < longest; i += kLanes) {
    const int32_t in_table = std::min(kLanes, longest - i);
    const InverseGroup<L> g =
        Inverses<L>(in_table == kLanes ? L::Load(table + i) : LoadFirst<L>(table + i, in_table));
    for (int32_t k = 0; k < n;) {
      const int32_t j = walking[k];
      const int32_t own = counts[j] - i;
      if (own <= 0) {
        drop(k);
        continue;
      }
      const bool hit =
          own >= in_table
              ? L::Any(GroupDivides(g, candidates[j]))
              : L::Any(GroupDivides(Inverses<L>(LoadFirst<L>(table + i, own)), candidates[j]));
      divisible[j] = hit;
      if (hit || own <= kLanes)
        drop(k);
      else
        ++k;
    }
  }
}

}  // namespace
