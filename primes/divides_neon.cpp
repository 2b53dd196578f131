// The vector divisions of divides_avx.cpp for 64-bit Arm, where Advanced SIMD is always present:
// the same argument holds lane by lane. For operands below 2^24 - 64 a single-precision
// quotient c / d is exact when d divides c and otherwise lies at least 1/d below or above the
// nearest whole number, which its rounding error (below 2^-24 of the quotient, so below 1/d)
// cannot close; above that bound double precision gives the same for any 32-bit operands.
// vdivq is the correctly rounded IEEE division and vrndq rounds toward zero, so a lane's
// quotient equals its own truncation exactly when the division leaves no remainder.
#include "primes/kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

namespace {

// Below this bound every candidate, divisor and divisor-plus-step is a whole number that
// single precision holds exactly.
constexpr int32_t kSingleExact = (1 << 24) - 64;

// A lane hits when its quotient has no fraction and its divisor is within the range.
uint32x4_t HitsF32(float32x4_t c, float32x4_t d, float32x4_t hi) {
  const float32x4_t q = vdivq_f32(c, d);
  return vandq_u32(vceqq_f32(q, vrndq_f32(q)), vcleq_f32(d, hi));
}

uint64x2_t HitsF64(float64x2_t c, float64x2_t d, float64x2_t hi) {
  const float64x2_t q = vdivq_f64(c, d);
  return vandq_u64(vceqq_f64(q, vrndq_f64(q)), vcleq_f64(d, hi));
}

bool Any(uint32x4_t hits) { return vmaxvq_u32(hits) != 0; }
bool Any(uint64x2_t hits) { return vmaxvq_u32(vreinterpretq_u32_u64(hits)) != 0; }

// 16 consecutive divisors a round, in four independent vectors, so that several divisions
// are in flight at once.
bool RangeSingle(int32_t c, int32_t lo, int32_t hi) {
  const float32x4_t cv = vdupq_n_f32(static_cast<float>(c));
  const float32x4_t hv = vdupq_n_f32(static_cast<float>(hi));
  const float32x4_t step = vdupq_n_f32(16.0f);
  const float lanes[4] = {0, 1, 2, 3};
  float32x4_t d0 = vaddq_f32(vdupq_n_f32(static_cast<float>(lo)), vld1q_f32(lanes));
  float32x4_t d1 = vaddq_f32(d0, vdupq_n_f32(4.0f));
  float32x4_t d2 = vaddq_f32(d0, vdupq_n_f32(8.0f));
  float32x4_t d3 = vaddq_f32(d0, vdupq_n_f32(12.0f));
  for (int32_t d = lo; d <= hi; d += 16) {
    const uint32x4_t hits = vorrq_u32(vorrq_u32(HitsF32(cv, d0, hv), HitsF32(cv, d1, hv)),
                                      vorrq_u32(HitsF32(cv, d2, hv), HitsF32(cv, d3, hv)));
    if (Any(hits)) return true;
    d0 = vaddq_f32(d0, step);
    d1 = vaddq_f32(d1, step);
    d2 = vaddq_f32(d2, step);
    d3 = vaddq_f32(d3, step);
  }
  return false;
}

bool RangeDouble(int32_t c, int32_t lo, int32_t hi) {
  const float64x2_t cv = vdupq_n_f64(c);
  const float64x2_t hv = vdupq_n_f64(hi);
  const float64x2_t step = vdupq_n_f64(8.0);
  const double lanes[2] = {0, 1};
  float64x2_t d0 = vaddq_f64(vdupq_n_f64(lo), vld1q_f64(lanes));
  float64x2_t d1 = vaddq_f64(d0, vdupq_n_f64(2.0));
  float64x2_t d2 = vaddq_f64(d0, vdupq_n_f64(4.0));
  float64x2_t d3 = vaddq_f64(d0, vdupq_n_f64(6.0));
  // d counts in 64 bits: near the top of the range it passes 2^31 - 1.
  for (int64_t d = lo; d <= hi; d += 8) {
    const uint64x2_t hits = vorrq_u64(vorrq_u64(HitsF64(cv, d0, hv), HitsF64(cv, d1, hv)),
                                      vorrq_u64(HitsF64(cv, d2, hv), HitsF64(cv, d3, hv)));
    if (Any(hits)) return true;
    d0 = vaddq_f64(d0, step);
    d1 = vaddq_f64(d1, step);
    d2 = vaddq_f64(d2, step);
    d3 = vaddq_f64(d3, step);
  }
  return false;
}

bool RangeNeon(int32_t c, int32_t lo, int32_t hi) {
  return c < kSingleExact ? RangeSingle(c, lo, hi) : RangeDouble(c, lo, hi);
}

// Whole groups of eight entries go at once while the group's last, and so largest, entry is
// within the limit; the group that straddles the limit is walked entry by entry. A group is
// read only when all eight of its entries lie below count.
bool TableNeon(int32_t c, const int32_t* table, int32_t count, int32_t limit) {
  int32_t i = 0;
  if (c < kSingleExact) {
    const float32x4_t cv = vdupq_n_f32(static_cast<float>(c));
    for (; i + 8 <= count && table[i + 7] <= limit; i += 8) {
      const float32x4_t q0 = vdivq_f32(cv, vcvtq_f32_s32(vld1q_s32(table + i)));
      const float32x4_t q1 = vdivq_f32(cv, vcvtq_f32_s32(vld1q_s32(table + i + 4)));
      if (Any(vorrq_u32(vceqq_f32(q0, vrndq_f32(q0)), vceqq_f32(q1, vrndq_f32(q1))))) return true;
    }
  } else {
    const float64x2_t cv = vdupq_n_f64(c);
    for (; i + 8 <= count && table[i + 7] <= limit; i += 8) {
      const int32x4_t lo = vld1q_s32(table + i);
      const int32x4_t hi = vld1q_s32(table + i + 4);
      const float64x2_t d[4] = {
          vcvtq_f64_s64(vmovl_s32(vget_low_s32(lo))), vcvtq_f64_s64(vmovl_high_s32(lo)),
          vcvtq_f64_s64(vmovl_s32(vget_low_s32(hi))), vcvtq_f64_s64(vmovl_high_s32(hi))};
      uint64x2_t hits = vdupq_n_u64(0);
      for (const float64x2_t dv : d) {
        const float64x2_t q = vdivq_f64(cv, dv);
        hits = vorrq_u64(hits, vceqq_f64(q, vrndq_f64(q)));
      }
      if (Any(hits)) return true;
    }
  }
  return TablePlain(c, table, i, count, limit);
}

}  // namespace

const DivideKernels kNeonKernels = {"neon", RangeNeon, TableNeon, FirstEightPlain};

#endif
