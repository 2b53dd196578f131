// The x86 sets of divides_avx.cpp, divides_avx2.cpp and divides_avx512.cpp and the Advanced SIMD
// set of divides_neon.cpp compiled against SIMDe, which carries out their instructions lane by
// lane on any processor: for the tests and the fuzz targets only, never in a program and never in
// the table the programs choose from. A set that rests on a reciprocal instruction, whose result
// differs between processors within a documented bound, has two builds: one whose reciprocals err
// low by all but a hair of that bound, one that errs high, so that the exactness arguments are
// tried at their margin (simde_avx2.h and simde_avx512.h say how). The AVX set and the Advanced
// SIMD set divide, correctly rounded, and have one build each (simde_neon.h says how SIMDe
// carries out the latter).
#pragma once

#include <cstdint>
#include <vector>

#include "primes/kernels.h"

// An emulated build of a set: its entry, and the name of the entry of the table it stands in for.
struct EmulatedTwin {
  const char* of;
  const DivideKernels* kernels;
};

// Every emulated build, each usable on every processor, in the order of the table they stand in
// for, the low one of a pair first.
std::vector<EmulatedTwin> EmulatedTwins();

// Their entries alone, in the same order.
std::vector<const DivideKernels*> EmulatedKernels();

// What the tests and the fuzz targets hold to the remainder loops: every set of the table that
// this processor runs, then every emulated build.
std::vector<const DivideKernels*> RunnableKernels();

namespace avx_emulated {
extern const DivideKernels kAvxKernels;
bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi);  // c < kSingleExact
bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi);
}  // namespace avx_emulated

namespace neon_emulated {
extern const DivideKernels kNeonKernels;
}  // namespace neon_emulated

namespace avx2_emulated {

// One build of the AVX2 set, native or emulated: its entry, and its reciprocal test, which the
// tests try at the edges of its argument (its needs are those of ReciprocalRange in kernels.h).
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

// The native set's pieces where this processor runs them, then both builds, low first.
std::vector<const Avx2Set*> RunnableSets();

}  // namespace avx2_emulated

namespace avx512_emulated {

// One build of the AVX-512 set, native or emulated: its entry, and the pieces that the tests try
// one by one at the edges of their arguments (their needs are those of the namesakes in kernels.h).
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

// Both builds, low first.
std::vector<const Avx512Set*> Sets();

// The native set's pieces where this processor runs them, then both builds: the sets whose
// pieces the tests and the fuzz targets try.
std::vector<const Avx512Set*> RunnableSets();

}  // namespace avx512_emulated
