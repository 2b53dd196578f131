// The AVX2 instructions of pairfreq's AVX2 ways (drop_avx2.cpp, mark_avx2.cpp): the processor's
// own, or, in the tests' emulated build of those files (SMALLTOOLS_SIMDE_AVX2), SIMDe's, which
// carries them out lane by lane on any processor. The emulated build puts its functions in a
// namespace of its own (ways_emulated.h), so that they never meet the native ones under one name.
#pragma once

#ifdef SMALLTOOLS_SIMDE_AVX2
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>

#include <bit>
#define CHARSTATS_AVX2
#define CHARSTATS_AVX2_POPCNT

// The population count, which SIMDe 0.7.4 lacks, under a name of its own: where the compiler
// may use the processor's own instructions (-march=native), SIMDe includes the native header,
// which already declares _mm_popcnt_u32.
static inline int TwinPopcount(unsigned x) { return std::popcount(x); }
#define _mm_popcnt_u32 TwinPopcount
#else
#include <immintrin.h>
#define CHARSTATS_AVX2 __attribute__((target("avx2")))
#define CHARSTATS_AVX2_POPCNT __attribute__((target("avx2,popcnt")))
#endif
