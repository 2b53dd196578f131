// The AVX set (divides_avx.cpp): vector division, and the walk in 128-bit integer lanes, for
// processors with AVX; and its emulated twin, the same file compiled against SIMDe.
#pragma once

#include <cstdint>

#include "primes/kernels.h"

#if SMALLTOOLS_X86
extern const DivideKernels kAvxKernels;
bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi);  // c < kSingleExact
bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi);
#endif

namespace avx_emulated {
extern const DivideKernels kAvxKernels;
bool DivideRangeSingle(int32_t c, int32_t lo, int32_t hi);  // c < kSingleExact
bool DivideRangeDouble(int32_t c, int32_t lo, int32_t hi);
}  // namespace avx_emulated
