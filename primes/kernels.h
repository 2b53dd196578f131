// The divisibility tests at the heart of both prime searches, in sets of kernels, and the table
// they are chosen from. The remainder loops (divides.cpp) are the reference that every set, the
// plain one included, must equal answer for answer. Each faster set, for one processor family,
// is a folder of primes/sets/ (primes/CMakeLists.txt says what it holds), with its header set.h,
// and one entry of the table in divides.cpp, placed before the sets it beats: the programs take
// the first usable entry, and the tests and the fuzz targets hold every usable one to the
// remainder loops, and every set on any processor through its emulated twins
// (kernels_emulated.h). The tests fail for a set that runs neither natively nor through a twin,
// so a new set comes with its twins, declared in its set.cmake, and its entry marked twinned.
// primes/sets.h, which the build writes, includes every set's header.
#pragma once

#include <cstdint>
#include <vector>

#include "common/processor.h"

// One implementation of each test, and one entry of the table: its name, whether this
// processor can run it, and the tests. Each answers exactly what the remainder loop answers;
// only how many divisors are tried past a hit may differ.
struct DivideKernels {
  const char* name;
  bool (*usable)();
  // Whether some d with lo <= d <= hi divides c. Needs 2 <= lo and hi < c.
  bool (*range)(int32_t c, int32_t lo, int32_t hi);
  // The cache walk of a batch of candidates (primes/walk.h): divisible[j], for j < m, is set
  // to whether one of table[0] to table[counts[j] - 1] divides candidates[j]. Needs
  // 0 <= m <= kWalkBatch and each candidate from 0 to INT32_MAX; every entry that a count
  // reaches is odd, from 3 to kWalkEntry; a count of 0 or less tries nothing. No entry at or
  // beyond the largest count is read.
  void (*walk)(const int32_t* table, const int32_t* candidates, const int32_t* counts, int32_t m,
               bool* divisible);
  // The primes of a walked batch, packed: moves each candidates[j], j < m, whose divisible[j]
  // is false to the front of candidates, in their order, and returns how many. Writes none of
  // candidates[m] on and reads none of either array there; the entries from the count on may
  // change.
  int32_t (*pack)(int32_t* candidates, const bool* divisible, int32_t m);
  // Whether the tests and the fuzz targets have emulated twins of this set (kernels_emulated.h),
  // which run its code where the processor lacks its instructions; a set without them must run
  // natively on every test machine.
  bool twinned;
};

// The largest batch of a walk, and the largest entry it takes: the argument of primes/walk.h
// needs entries that single precision holds exactly.
inline constexpr int32_t kWalkBatch = 512;
inline constexpr int32_t kWalkEntry = (1 << 24) - 1;

// The set the programs use: the first usable entry of the table, chosen on the first call.
const DivideKernels& ChosenKernels();

// Every set this processor can run, in the order of the table, the plain one last: what the
// tests and the fuzz targets hold to the remainder loops.
std::vector<const DivideKernels*> UsableKernels();

// Every set of the table that this build holds, usable here or not, best first.
std::vector<const DivideKernels*> AllKernels();

// The remainder loops, built everywhere, and the plain set's walk by inverses (divides.cpp).
extern const DivideKernels kPlainKernels;
bool RangePlain(int32_t c, int32_t lo, int32_t hi);
// DivideKernels::pack, one candidate at a time, with no branch on the answers: the sets
// without a compress of their own share it.
int32_t PackPlain(int32_t* candidates, const bool* divisible, int32_t m);
// Whether one of table[from] to table[count - 1] divides c, tried in turn up to the first entry
// above limit.
bool TablePlain(int32_t c, const int32_t* table, int32_t from, int32_t count, int32_t limit);

// Why vector division gives the answers of the remainder loops (primes/lanes.h): for whole
// numbers c and d that a floating-point format holds exactly, the correctly rounded quotient
// c / d is a whole number exactly when d divides c. If d divides c the quotient is exact. If not,
// c / d lies at least 1 / d from every whole number, while its rounding moves it by at most half a
// unit in the last place, (c / d) * 2^-24 in single precision: less than 1 / d for every c below
// 2^24. Double precision gives the same for every 32-bit operand (2^-53 * c < 1 / d). So single
// precision serves below this bound and double precision from it on: below it every candidate
// and divisor, and every divisor that a vector of them reaches past the end of a range (fewer
// than 64 past it), is a whole number that single precision holds exactly. Lanes past the end of
// a range are masked out.
inline constexpr int32_t kSingleExact = (1 << 24) - 64;
