// The AVX2 set (divides_avx2.cpp): reciprocals, vector division where reciprocals do not reach,
// and the walk in 256-bit integer lanes, for processors with AVX2; and its two emulated twins,
// the same file compiled against SIMDe with reciprocals that err low and high (simde_avx2.h).
// The piece below is named so that the tests can reach it at the edges of its argument.
#pragma once

#include <cstdint>
#include <vector>

#include "primes/kernels.h"
#include "primes/sets/avx/set.h"

// The largest quotient c / d for which the trial test is exact with 12-bit reciprocals, here for
// every family since the emulated twins are built everywhere.
inline constexpr int32_t kReciprocalQuotient = 1024;

#if SMALLTOOLS_X86
extern const DivideKernels kAvx2Kernels;

// The range test by reciprocals. Needs 2 <= lo, hi < c < kSingleExact and
// c <= kReciprocalQuotient * lo.
bool ReciprocalRange(int32_t c, int32_t lo, int32_t hi);
#endif

namespace avx2_emulated {

// One build of the AVX2 set, native or emulated: its entry, and its reciprocal test, which the
// tests try at the edges of its argument (its needs are those of ReciprocalRange above).
struct Avx2Set {
  const DivideKernels* kernels;
  bool (*reciprocal_range)(int32_t c, int32_t lo, int32_t hi);
};

namespace low {
extern const Avx2Set kSet;  // reciprocals (1 - e) / d, e just below 1.5 * 2^-12
extern const DivideKernels kAvx2Kernels;
}  // namespace low
namespace high {
extern const Avx2Set kSet;  // reciprocals (1 + e) / d
extern const DivideKernels kAvx2Kernels;
}  // namespace high

// The native set's pieces where this processor runs them, then both builds, low first
// (twins.cpp).
std::vector<const Avx2Set*> RunnableSets();

}  // namespace avx2_emulated
