// Vector division for 64-bit Arm, with Advanced SIMD: the same answers as the remainder loops,
// by the argument beside kSingleExact in kernels.h, lane by lane. vdivq is IEEE's correctly
// rounded division, and vrndq rounds toward zero, so a quotient equals its own truncation exactly
// when it has no fraction. The cache walk is that of primes/walk.h, in four 32-bit lanes.
#include "primes/kernels.h"
#include "primes/sets/neon/set.h"

#ifdef SMALLTOOLS_SIMDE_NEON
// The tests' second build of this file, against SIMDe, on any processor, in a namespace of its
// own (set.h).
#include "primes/sets/neon/simde_neon.h"
#else
#include <arm_neon.h>
#endif

// Advanced SIMD is part of the base instruction set of every 64-bit Arm build.
#define PRIMES_LANES_TARGET
#include "primes/lanes.h"
#include "primes/walk.h"

#ifdef SMALLTOOLS_SIMDE_NEON
namespace neon_emulated {
#endif

namespace {

struct NeonSingle {
  using Real = float32x4_t;
  using Mask = uint32x4_t;
  using Counter = int32_t;  // below kSingleExact no divisor a round past hi reaches 2^31
  static constexpr int32_t kLanes = 4;

  static Real Broadcast(int32_t x) { return vdupq_n_f32(static_cast<float>(x)); }
  static Real Iota() {
    const float lanes[4] = {0, 1, 2, 3};
    return vld1q_f32(lanes);
  }
  static Real Add(Real a, Real b) { return vaddq_f32(a, b); }
  static Real Div(Real a, Real b) { return vdivq_f32(a, b); }
  static Mask AtMost(Real a, Real b) { return vcleq_f32(a, b); }
  static Mask Whole(Real q) { return vceqq_f32(q, vrndq_f32(q)); }
  static Mask And(Mask a, Mask b) { return vandq_u32(a, b); }
  static Mask Or(Mask a, Mask b) { return vorrq_u32(a, b); }
  static bool Any(Mask m) { return vmaxvq_u32(m) != 0; }
};

struct NeonDouble {
  using Real = float64x2_t;
  using Mask = uint64x2_t;
  using Counter = int64_t;  // near the top of the range a divisor a round past hi passes 2^31 - 1
  static constexpr int32_t kLanes = 2;

  static Real Broadcast(int32_t x) { return vdupq_n_f64(x); }
  static Real Iota() {
    const double lanes[2] = {0, 1};
    return vld1q_f64(lanes);
  }
  static Real Add(Real a, Real b) { return vaddq_f64(a, b); }
  static Real Div(Real a, Real b) { return vdivq_f64(a, b); }
  static Mask AtMost(Real a, Real b) { return vcleq_f64(a, b); }
  static Mask Whole(Real q) { return vceqq_f64(q, vrndq_f64(q)); }
  static Mask And(Mask a, Mask b) { return vandq_u64(a, b); }
  static Mask Or(Mask a, Mask b) { return vorrq_u64(a, b); }
  static bool Any(Mask m) { return vmaxvq_u32(vreinterpretq_u32_u64(m)) != 0; }
};

struct NeonInverseLanes {
  using Lanes = uint32x4_t;
  using Hits = uint32x4_t;
  static constexpr int32_t kLanes = 4;
  static constexpr int32_t kRoundGroups = 4;

  static Lanes Broadcast(uint32_t x) { return vdupq_n_u32(x); }
  static Lanes Load(const int32_t* p) { return vreinterpretq_u32_s32(vld1q_s32(p)); }
  static Lanes Mul(Lanes a, Lanes b) { return vmulq_u32(a, b); }
  static Lanes Sub(Lanes a, Lanes b) { return vsubq_u32(a, b); }
  static Lanes Xor(Lanes a, Lanes b) { return veorq_u32(a, b); }
  // vcvtq_u32_f32 rounds toward zero.
  static Lanes Candidate(int32_t c) { return Broadcast(static_cast<uint32_t>(c)); }
  static Lanes Limit(Lanes d) {
    return vcvtq_u32_f32(vdivq_f32(vdupq_n_f32(kLimitDividend), vcvtq_f32_u32(d)));
  }
  static Hits AtMost(Lanes a, Lanes b) { return vcleq_u32(a, b); }
  static Hits Join(Hits a, Hits b) { return vorrq_u32(a, b); }
  static bool Any(Hits h) { return vmaxvq_u32(h) != 0; }
};

bool RangeNeon(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<NeonSingle, NeonDouble>(c, lo, hi);
}

void WalkNeon(const int32_t* table, const int32_t* candidates, const int32_t* counts, int32_t m,
              bool* divisible) {
  WalkByInverses<NeonInverseLanes>(table, candidates, counts, m, divisible);
}

}  // namespace

#ifdef SMALLTOOLS_SIMDE_NEON
const DivideKernels kNeonKernels = {"neon-emulated", AnyProcessor, RangeNeon,
                                    WalkNeon,        PackPlain,    false};

}  // namespace neon_emulated
#else
const DivideKernels kNeonKernels = {"neon", HasNeon, RangeNeon, WalkNeon, PackPlain, true};
#endif
