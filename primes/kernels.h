// The divisibility tests at the heart of both prime searches, in sets of kernels, and the table
// they are chosen from. The remainder loops (divides.cpp) are the reference that every set, the
// plain one included, must equal answer for answer; each faster set lives in a file of its own,
// for one processor family, and is one entry of the table in divides.cpp. A new set adds its
// file, its constant below and its entry there, before the sets it beats: the programs take the
// first usable entry, and the tests and the fuzz targets hold every usable one to the remainder
// loops, and the x86 and Advanced SIMD sets on any processor through their emulated twins
// (kernels_emulated.h).
// The tests fail for a set that runs neither natively nor through a twin, so a new set that
// cannot run on every test machine comes with its twins: its file compiled again against SIMDe
// (primes/CMakeLists.txt's add_twin), listed in emulated.cpp, and its entry marked twinned.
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
  // Whether the tests and the fuzz targets have emulated twins of this set (kernels_emulated.h),
  // which run its code where the processor lacks its instructions; a set without them must run
  // natively on every test machine.
  bool twinned;
};

// The largest batch of a walk, and the largest entry it takes: the argument of primes/walk.h
// needs entries that single precision holds exactly.
inline constexpr int32_t kWalkBatch = 256;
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

// The largest quotients c / d for which the trial tests of the AVX2 set and of the AVX-512 set
// are exact with their 12-bit and 14-bit reciprocals, here for every family since the emulated
// sets (kernels_emulated.h) are built everywhere.
inline constexpr int32_t kReciprocalQuotient = 1024;
inline constexpr int32_t kReciprocal14Quotient = 4096;

#if SMALLTOOLS_X86
// Vector division, and the walk in 128-bit integer lanes (divides_avx.cpp): processors with AVX.
extern const DivideKernels kAvxKernels;
bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi);  // c < kSingleExact
bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi);

// Reciprocals and vector division where reciprocals do not reach, and the walk in 256-bit
// integer lanes (divides_avx2.cpp): processors with AVX2. The piece below is named so that the
// tests can reach it at the edges of its argument.
extern const DivideKernels kAvx2Kernels;

// The range test by reciprocals. Needs 2 <= lo, hi < c < kSingleExact and
// c <= kReciprocalQuotient * lo.
bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi);

// Sixteen lanes of division and reciprocals, and the walk in 512-bit integer lanes
// (divides_avx512.cpp): processors for which HasAvx512() holds. Its pieces too are named for the
// tests.
extern const DivideKernels kAvx512Kernels;

// The range test by sixteen lanes of division. Needs 2 <= lo and hi < c < kSingleExact.
bool DivideRange512(int32_t c, int32_t lo, int32_t hi);

// The range test by 14-bit reciprocals, and by division for half of the divisors. Needs
// 2 <= lo, hi < c < kSingleExact and c <= kReciprocal14Quotient * lo.
bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi);
#endif

#if SMALLTOOLS_AARCH64
// Vector division, and the walk, with Advanced SIMD (divides_neon.cpp).
extern const DivideKernels kNeonKernels;
#endif
