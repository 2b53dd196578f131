// Test-only: the Advanced SIMD instructions of divides_neon.cpp on any processor, for its
// emulated build (kernels_emulated.h). SIMDe (libsimde-dev) carries out most of them; this
// header tells it how, adds the two that SIMDe 0.7.4 lacks, and takes over one that it forms
// otherwise:
// - SIMDe is told to use no processor's own instructions (SIMDE_NO_NATIVE): on 64-bit Arm it
//   would hand every intrinsic to the processor, and the twin would be the native set compiled
//   a second time; so it runs SIMDe's portable lanes on every processor alike, 64-bit Arm
//   included, where the native set runs beside it;
// - vdivq_f32 and vdivq_f64, missing: the quotient of each lane, as C++ divides the lane type;
// - vmulq_u32, which SIMDe forms as vmulq_s32 in signed lanes, where an overflow is undefined
//   (gcc's undefined-behaviour sanitizer stops at the first product of the walk that overflows):
//   the instruction wraps, and the inverses of the walk count on it. vsubq_u32 already works in
//   unsigned lanes.
// The division is correctly rounded, but in the x87 unit of 32-bit x86, which carries float and
// double at 64 significant bits, the quotient is rounded to 64 bits and then perhaps to the lane
// type's own. For float that gives the correctly rounded quotient again; for double it may miss
// it by one unit in the last place, 2^-52 c / d at most, still below the 1 / d that the argument
// beside kSingleExact in kernels.h allows for every 32-bit c. The rest is SIMDe's own and exact:
// vrndq is the C library's trunc, which no rounding mode moves; the conversions are the
// compiler's, and exact for the whole numbers below 2^24 that the set converts. No lane is read
// in a byte order of its own: SIMDe's loads, stores and reinterpretations copy bytes, so a lane
// keeps its index on a big-endian processor too, and the maximum over the 32-bit halves of
// 64-bit masks is nonzero exactly when a mask is, whichever half comes first.
#pragma once

#define SIMDE_NO_NATIVE
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>

#include <cstdint>

#if !defined(SMALLTOOLS_SIMDE_NEON)
#error "simde_neon.h is for the emulated build of divides_neon.cpp"
#endif

#undef vdivq_f32
#undef vdivq_f64
#undef vmulq_u32

// The lanes are copied through memory, so that each keeps its index whatever the byte order.
static inline simde_float32x4_t vdivq_f32(simde_float32x4_t a, simde_float32x4_t b) {
  float x[4], y[4];
  vst1q_f32(x, a);
  vst1q_f32(y, b);
  for (int i = 0; i < 4; ++i) x[i] /= y[i];
  return vld1q_f32(x);
}

static inline simde_float64x2_t vdivq_f64(simde_float64x2_t a, simde_float64x2_t b) {
  double x[2], y[2];
  vst1q_f64(x, a);
  vst1q_f64(y, b);
  for (int i = 0; i < 2; ++i) x[i] /= y[i];
  return vld1q_f64(x);
}

// Lane by lane in unsigned arithmetic, which wraps as the instruction does.
static inline simde_uint32x4_t vmulq_u32(simde_uint32x4_t a, simde_uint32x4_t b) {
  uint32_t x[4], y[4];
  vst1q_u32(x, a);
  vst1q_u32(y, b);
  for (int i = 0; i < 4; ++i) x[i] *= y[i];
  return vld1q_u32(x);
}
