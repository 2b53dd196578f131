// The sets of kernels behind divides.h. The plain set (divides.cpp) is the reference that
// every other set must equal answer for answer; each faster set lives in a file of its own
// and is picked in one place, ChosenKernels() in divides.cpp. A set for another processor
// family adds its file, a constant like those below, and one line in ChosenKernels() and in
// UsableKernels().
#pragma once

#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define SMALLTOOLS_X86 1
#else
#define SMALLTOOLS_X86 0
#endif

// One implementation of each function of divides.h, with the same contracts.
struct DivideKernels {
  const char* name;
  bool (*range)(int32_t c, int32_t lo, int32_t hi);
  bool (*table)(int32_t c, const int32_t* table, int32_t count, int32_t limit);
  uint32_t (*first_eight)(int32_t first, const int32_t* table);
};

// The remainder loops, built everywhere.
extern const DivideKernels kPlainKernels;
bool RangePlain(int32_t c, int32_t lo, int32_t hi);
bool TablePlain(int32_t c, const int32_t* table, int32_t from, int32_t count, int32_t limit);
uint32_t FirstEightPlain(int32_t first, const int32_t* table);

#if SMALLTOOLS_X86
// Below this bound every candidate and divisor, and every divisor that a vector of them
// reaches past the end of a range (fewer than 64 past it), is a whole number that single
// precision holds exactly.
inline constexpr int32_t kSingleExact = (1 << 24) - 64;

// Vector division (divides_avx.cpp): processors with AVX.
extern const DivideKernels kAvxKernels;
bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi);  // c < kSingleExact
bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi);

// Reciprocals, vector division where reciprocals do not reach, and exact remainders
// (divides_avx2.cpp): processors with AVX2. The pieces below are its kernels, named so that
// the tests can reach each one at the edges of its argument.
extern const DivideKernels kAvx2Kernels;

// The largest quotient c / d for which the reciprocal test is exact.
inline constexpr int32_t kReciprocalQuotient = 1024;

// AnyDivisorInRange by reciprocals. Needs 2 <= lo, hi < c < kSingleExact and
// c <= kReciprocalQuotient * lo.
bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi);

// Bit i set when entries[i] divides c, for the eight entries from entries[0], each from 2
// to kRemainderEntry, and 0 <= c. The walk uses it above kSingleExact.
inline constexpr int32_t kRemainderEntry = 1 << 20;
uint32_t RemainderGroupHits(int32_t c, const int32_t* entries);

// DivisibleByFirstEight by double-precision reciprocals.
uint32_t FirstEightReciprocal(int32_t first, const int32_t* table);
#endif

#if defined(__aarch64__)
// Vector division with Advanced SIMD (divides_neon.cpp), which every 64-bit Arm processor has;
// the first eight candidates of a batch are tested by the plain loop.
extern const DivideKernels kNeonKernels;
#endif

// The set for this processor, chosen on the first call.
const DivideKernels& ChosenKernels();

// Every set this processor can run, the plain one first: what the tests hold against it.
std::vector<const DivideKernels*> UsableKernels();
