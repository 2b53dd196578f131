// The Advanced SIMD set of 64-bit Arm (divides_neon.cpp): vector division, and the walk; and its
// emulated twin, the same file compiled against SIMDe (simde_neon.h).
#pragma once

#include "primes/kernels.h"

#if SMALLTOOLS_AARCH64
extern const DivideKernels kNeonKernels;
#endif

namespace neon_emulated {
extern const DivideKernels kNeonKernels;
}  // namespace neon_emulated
