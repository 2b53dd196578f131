// The AVX-512 set (divides_avx512.cpp): sixteen lanes of division and reciprocals, and the walk
// in 512-bit integer lanes, for processors for which HasAvx512() holds; and its two emulated
// twins, the same file compiled against SIMDe with reciprocals that err low and high
// (simde_avx512.h). Its pieces are named for the tests. Above single precision it takes the
// AVX set's division in double precision.
#pragma once

#include <cstdint>
#include <vector>

#include "primes/kernels.h"
#include "primes/sets/avx/set.h"

// The largest quotient c / d for which the trial test is exact with 14-bit reciprocals, here for
// every family since the emulated twins are built everywhere.
inline constexpr int32_t kReciprocal14Quotient = 4096;

#if SMALLTOOLS_X86
extern const DivideKernels kAvx512Kernels;

// The range test by sixteen lanes of division. Needs 2 <= lo and hi < c < kSingleExact.
bool DivideRange512(int32_t c, int32_t lo, int32_t hi);

// The range test by 14-bit reciprocals, and by division for half of the divisors. Needs
// 2 <= lo, hi < c < kSingleExact and c <= kReciprocal14Quotient * lo.
bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi);
#endif

namespace avx512_emulated {

// One build of the AVX-512 set, native or emulated: its entry, and the pieces that the tests try
// one by one at the edges of their arguments (their needs are those of the namesakes above).
struct Avx512Set {
  const DivideKernels* kernels;
  bool (*divide_range)(int32_t c, int32_t lo, int32_t hi);
  bool (*reciprocal_range)(int32_t c, int32_t lo, int32_t hi);
};

namespace low {
extern const Avx512Set kSet;  // reciprocals (1 - e) / d, e just below 2^-14
extern const DivideKernels kAvx512Kernels;
}  // namespace low
namespace high {
extern const Avx512Set kSet;  // reciprocals (1 + e) / d
extern const DivideKernels kAvx512Kernels;
}  // namespace high

// Both builds, low first (twins.cpp).
std::vector<const Avx512Set*> Sets();

// The native set's pieces where this processor runs them, then both builds: the sets whose
// pieces the tests and the fuzz targets try.
std::vector<const Avx512Set*> RunnableSets();

}  // namespace avx512_emulated
