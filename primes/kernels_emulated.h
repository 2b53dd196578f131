// The AVX-512 set of divides_avx512.cpp compiled against SIMDe, which carries out its
// instructions lane by lane on any processor: for the tests and the fuzz targets only, never
// in a program and never in the table the programs choose from. Each build's reciprocals err
// by all but a hair of what the 14-bit reciprocal instruction may, one build low and one high,
// so that the exactness arguments are tried at their margin (simde_avx512.h says how).
#pragma once

#include <cstdint>
#include <vector>

#include "primes/kernels.h"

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

// Their entries, usable on every processor, in the same order.
std::vector<const DivideKernels*> Kernels();

}  // namespace avx512_emulated
