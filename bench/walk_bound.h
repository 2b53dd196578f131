// The pieces of walk_bound: the loops that measure the walk's test in each vector width the build
// has, and the count of the test's pairs in a walk (walk_bound_count.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "common/processor.h"

// One vector width of the walk's test: a multiplication of 32-bit lanes and an unsigned
// comparison, in the registers of one extension. Each loop runs the given rounds and returns how
// many operations (multiplications, comparisons or pairs of them) it did; every one of its
// chains is independent of the others, so that the time is that of throughput, not of latency.
struct BoundWidth {
  const char* name;      // the registers, with the extension they need
  const char* set;       // the kernel set whose walk runs in these lanes
  const char* multiply;  // the instruction of the multiplication
  const char* compare;   // and of the comparison AtMost, as the set forms it
  int32_t lanes;
  int32_t groups;  // the groups of a round of the set's walk, as its lanes take them
  bool (*usable)();
  uint64_t (*multiply_alone)(uint64_t rounds);
  uint64_t (*compare_alone)(uint64_t rounds);
  uint64_t (*pair)(uint64_t rounds);
  // A round of the walk: each of candidates[0] to candidates[m - 1] against `groups` groups of
  // lanes entries, inverses[] and limits[] (groups * lanes each), its pairs' hits joined and
  // tested.
  // hits counts the candidates with a hit in a pass over them, the answer of the test.
  uint64_t (*walk_mix)(uint64_t rounds, const uint32_t* inverses, const uint32_t* limits,
                       const int32_t* candidates, int32_t m, uint64_t* hits);
};

#if SMALLTOOLS_X86
extern const BoundWidth kZmmBound;
extern const BoundWidth kYmmBound;
extern const BoundWidth kXmmBound;
#endif

// Every width of the build, widest first; on a family without them, none.
inline std::vector<const BoundWidth*> BoundWidths() {
#if SMALLTOOLS_X86
  return {&kZmmBound, &kYmmBound, &kXmmBound};
#else
  return {};
#endif
}

// The exact inverse of odd d modulo 2^32, and the largest quotient (2^32 - 1) / d: d divides c,
// for c from 0 to 2^31 - 1, exactly when c times the inverse, modulo 2^32, is at most that
// quotient (primes/walk.h says why).
uint32_t InverseOf(uint32_t d);
inline uint32_t LimitOf(uint32_t d) { return UINT32_MAX / d; }

// The first of table[0] to table[count - 1] that divides c, by inverse[] and limit[] of those
// entries, or count when none does.
int32_t FirstDivisor(const uint32_t* inverse, const uint32_t* limit, int32_t c, int32_t count);

// The pairs (one multiplication and one comparison of a group of lanes entries) that the walk of
// primes/walk.h in that many lanes, with rounds of that many groups, makes on a batch, from its
// counts and, for each candidate, the index of its first dividing entry (count when none divides
// it): the model of walk_bound_count.cpp.
int64_t ModelPairs(int32_t lanes, int32_t groups, const int32_t* counts, const int32_t* first,
                   int32_t m);

// The same count taken directly: the walk of primes/walk.h itself, on lanes of plain integers
// that count their comparisons. It also gives the walk's answers. The lanes and groups are those
// of a set: 4 and 4 (plain, Advanced SIMD), 4 and 8 (AVX), 8 and 8 (AVX2), or 16 and 4 (AVX-512).
int64_t CountedPairs(int32_t lanes, int32_t groups, const int32_t* table, const int32_t* candidates,
                     const int32_t* counts, int32_t m, bool* divisible);
