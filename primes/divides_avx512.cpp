// Sixteen single-precision lanes at a time, for processors with AVX-512 F, BW, DQ and VL: the
// same answers as the remainder loops. Of the reciprocal instruction (vrcp14ps) only its
// documented bound is used: r = (1 + e) / d with |e| < 2^-14. A rounding in the current mode
// moves a result by less than 2^-23 relative, as in divides_avx2.cpp; the steps that need more
// round to nearest by their own encoding (embedded rounding, whatever the mode), by at most
// 2^-24. No floating-point step adds to a product, so nothing depends on fused multiply-add.
// The divider is slower than the multipliers, so a loop that can gives some vectors to each,
// with a test that is exact for both.
//
// Why division is exact (DivideRange512, the walk below kSingleExact, half of each round of
// ReciprocalRange512): it is the whole-quotient test of divides_avx.cpp in sixteen lanes, and
// the lanes past the end of a range, fewer than 64, stay below 2^24.
//
// Why the trial test is exact (ReciprocalRange512): take whole c and d below 2^24, with
// c <= 4096 d. The product p = c * r lies within 4096 * (2^-14 + 2^-23 (1 + 2^-14)) < 0.26 of
// c / d, so when d divides c, p rounded to the nearest whole number is q = c / d. The test is
// q * d == c in single precision, exact as in divides_avx2.cpp: a product below 2^24 is exact,
// and one of 2^24 or more rounds to at least 2^24, above c.
//
// Why the walk is exact above kSingleExact, and wherever it goes by reciprocals: take
// 0 <= c < 2^31 and an entry e from 2 to 2^20, which single precision holds exactly, and c
// rounded to nearest single precision, within 2^-24 c. Every remainder r0 = c - q0 * e below is
// taken in 32-bit integers, where it wraps; but its true value is small, |r0| < 2^21, so the
// wrapped difference is r0 itself, exact in single precision too, and e divides c exactly when
// it divides r0.
// - Divided by e and rounded to nearest, c gives a quotient within (c / e) 2^-23 (1 + 2^-25) <
//   256.00001 / e of c / e, and q0 is its nearest whole number, below 2^31: |r0| < 256.00001 +
//   e / 2. From e = 513 on (NearestGroupHits512) the quotient lies within 256.00001 / 513 < 0.5
//   of c / e, so when e divides c, q0 is c / e and r0 is 0; when it does not, r0 is not 0.
// - Below 513 (RemainderGroupHits512) |r0 / e| <= 256 / e + 0.5 <= 128.5. As in the trial
//   test, r0 * r lies within 128.5 * (2^-14 + 2^-23 (1 + 2^-14)) < 0.01 of r0 / e, so when e
//   divides r0 the nearest whole number q1 is r0 / e; and q1 * e == r0 in single precision
//   holds exactly when e divides r0, since |q1 * e| <= |r0| + 0.51 e < 2^24 is exact.
// - Without division (ReciprocalGroupHits512), c * r lies within (c / e) 2^-14 * 1.003 <
//   131,466 / e of c / e, and q0 is that product truncated, within 1 of it, so |r0| < e +
//   131,466. From e = 64 on |r0 / e| < 2,056, and r0 * r lies within 2,056 * (2^-14 + 2^-23
//   (1 + 2^-14)) < 0.13 of r0 / e; the test q1 * e == r0 is exact as above, since
//   |q1 * e| <= |r0| + 0.63 e < 2^24.
//
// Why the first eight entries are exact (FirstEight512): each lane forms the very products and
// roundings of FirstEightReciprocal in divides_avx2.cpp, in double precision, with the
// candidates across the lanes instead of the entries.
#include "primes/kernels.h"

#include <algorithm>

#if defined(SMALLTOOLS_AVX512_EMULATED)
// The tests' second build of this file, against SIMDe, in a namespace of its own
// (kernels_emulated.h).
#include "primes/kernels_emulated.h"
#include "primes/simde_avx512.h"
#define TARGET_AVX512
#else
// GCC 12 warns of uninitialised values (-Wuninitialized, -Wmaybe-uninitialized) inside its own
// AVX-512 headers: the deliberately undefined vectors that the unmasked intrinsics hand to the
// masked builtins behind them, which then write every lane. The warnings concern the headers,
// not this file, and stay on for everything else.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#endif

// The vector division of primes/lanes.h, for the range test below kSingleExact.
#define PRIMES_LANES_TARGET TARGET_AVX512
#include "primes/lanes.h"

#if defined(SMALLTOOLS_AVX512_EMULATED)
namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED {

// The pieces that kernels.h names for the native build, declared again in this build's
// namespace, so that no call here reaches the native ones.
bool DivideRange512(int32_t c, int32_t lo, int32_t hi);
bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi);
uint32_t RemainderGroupHits512(int32_t c, const int32_t* entries);
uint32_t NearestGroupHits512(int32_t c, const int32_t* entries);
uint32_t ReciprocalGroupHits512(int32_t c, const int32_t* entries);

// The native set takes the AVX set's double-precision division from kSingleExact on; this build
// must run on any processor, so it takes the remainder loop there, which the plain set and the
// AVX set's own tests answer for.
inline bool RangeAboveSingle(int32_t c, int32_t lo, int32_t hi) { return RangePlain(c, lo, hi); }

#else
inline bool RangeAboveSingle(int32_t c, int32_t lo, int32_t hi) {
  return DivideRangeDouble(c, lo, hi);
}
#endif

namespace {

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;

// The lanes from 0 to n - 1, for 0 <= n <= 16.
inline __mmask16 FirstLanes(int32_t n) { return static_cast<__mmask16>((1u << n) - 1); }

// The lanes of AVX-512 for the vector division of primes/lanes.h: sixteen floats, and the lanes
// of a test in a mask register. The division rounds to nearest by its own encoding.
struct Avx512Single {
  using Real = __m512;
  using Mask = __mmask16;
  using Counter = int32_t;  // below kSingleExact no divisor a round past hi reaches 2^31
  static constexpr int32_t kLanes = 16;

  TARGET_AVX512 static Real Broadcast(int32_t x) { return _mm512_set1_ps(static_cast<float>(x)); }
  TARGET_AVX512 static Real Iota() {
    return _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
  TARGET_AVX512 static Real Load(const int32_t* p) {
    return _mm512_cvtepi32_ps(_mm512_loadu_si512(p));
  }
  TARGET_AVX512 static Real Add(Real a, Real b) { return _mm512_add_ps(a, b); }
  TARGET_AVX512 static Real Div(Real a, Real b) { return _mm512_div_round_ps(a, b, kNearest); }
  TARGET_AVX512 static Mask AtMost(Real a, Real b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
  TARGET_AVX512 static Mask Whole(Real q) {
    return _mm512_cmp_ps_mask(q, _mm512_roundscale_ps(q, kTruncate), _CMP_EQ_OQ);
  }
  static Mask And(Mask a, Mask b) { return a & b; }
  static Mask Or(Mask a, Mask b) { return a | b; }
  static bool Any(Mask m) { return m != 0; }
};

// The lanes whose quotient c / d is whole, for c below kSingleExact.
TARGET_AVX512 inline __mmask16 WholeQuotient(__m512 c, __m512 d) {
  return WholeQuotients<Avx512Single>(c, d);
}

// For whole c and d below 2^24 with c <= kReciprocal14Quotient * d: the lanes where d divides c.
TARGET_AVX512 inline __mmask16 ReciprocalDivides(__m512 c, __m512 d) {
  const __m512 q = _mm512_roundscale_ps(_mm512_mul_ps(c, _mm512_rcp14_ps(d)), kNearest);
  return _mm512_cmp_ps_mask(_mm512_mul_ps(q, d), c, _CMP_EQ_OQ);
}

// The walk's group tests. Each takes sixteen entries and gives the lanes whose entry divides c.
struct WholeQuotientHits {  // c below kSingleExact
  __m512 c;
  TARGET_AVX512 __mmask16 operator()(__m512i e) const {
    return WholeQuotient(c, _mm512_cvtepi32_ps(e));
  }
};

// The remainder r0 of the nearest quotient, and e in single precision.
struct NearRemainder {
  __m512 e;
  __m512i r0;
};

TARGET_AVX512 inline NearRemainder Remainder(__m512 cf, __m512i ci, __m512i e) {
  const __m512 ef = _mm512_cvtepi32_ps(e);
  const __m512i q0 = _mm512_cvt_roundps_epi32(_mm512_div_round_ps(cf, ef, kNearest), kNearest);
  return {ef, _mm512_sub_epi32(ci, _mm512_mullo_epi32(q0, e))};
}

// The lanes where e divides the remainder r0, from the nearest whole number to r0 * r; r0 and
// e as whole numbers in single precision.
TARGET_AVX512 inline __mmask16 DividesRemainder(__m512 r0, __m512 e, __m512 r) {
  const __m512 q1 = _mm512_roundscale_ps(_mm512_mul_ps(r0, r), kNearest);
  return _mm512_cmp_ps_mask(_mm512_mul_ps(q1, e), r0, _CMP_EQ_OQ);
}

struct NearestHits {  // entries from kNearestEntry to kRemainderEntry
  __m512 cf;
  __m512i ci;
  TARGET_AVX512 __mmask16 operator()(__m512i e) const {
    const __m512i r0 = Remainder(cf, ci, e).r0;
    return _mm512_testn_epi32_mask(r0, r0);
  }
};

struct RemainderHits {  // entries from 2 to kRemainderEntry
  __m512 cf;
  __m512i ci;
  TARGET_AVX512 __mmask16 operator()(__m512i e) const {
    const NearRemainder n = Remainder(cf, ci, e);
    return DividesRemainder(_mm512_cvtepi32_ps(n.r0), n.e, _mm512_rcp14_ps(n.e));
  }
};

struct ReciprocalRemainderHits {  // entries from kReciprocalEntry to kRemainderEntry
  __m512 cf;
  __m512i ci;
  TARGET_AVX512 __mmask16 operator()(__m512i e) const {
    const __m512 ef = _mm512_cvtepi32_ps(e);
    const __m512 r = _mm512_rcp14_ps(ef);
    const __m512i q0 = _mm512_cvttps_epi32(_mm512_mul_ps(cf, r));
    const __m512 r0 = _mm512_cvtepi32_ps(_mm512_sub_epi32(ci, _mm512_mullo_epi32(q0, e)));
    return DividesRemainder(r0, ef, r);
  }
};

TARGET_AVX512 inline __m512i Load(const int32_t* entries) { return _mm512_loadu_si512(entries); }

// The whole groups of sixteen entries from entry i on, each read only when all sixteen lie
// below count and its last, and so largest, entry is within group_limit: the groups that begin
// below mix_from by `early`; from there on three groups at a time, two by `divide` and one by
// `reciprocal`, while the three end within mix_limit, so that the divider and the multipliers
// work at once; the rest by `divide`. Leaves i at the first group not tried.
template <typename Early, typename Divide, typename Reciprocal>
TARGET_AVX512 inline bool WholeGroups(const int32_t* table, int32_t& i, int32_t count,
                                      int32_t group_limit, int32_t mix_from, int32_t mix_limit,
                                      Early early, Divide divide, Reciprocal reciprocal) {
  for (; i + 16 <= count && table[i] < mix_from && table[i + 15] <= group_limit; i += 16)
    if (early(Load(table + i))) return true;
  for (; i + 48 <= count && table[i + 47] <= mix_limit; i += 48)
    if (divide(Load(table + i)) | divide(Load(table + i + 16)) | reciprocal(Load(table + i + 32)))
      return true;
  for (; i + 16 <= count && table[i + 15] <= group_limit; i += 16)
    if (divide(Load(table + i))) return true;
  return false;
}

// The group from entry i that straddles the limit or the count, at once: its lanes above the
// limit are masked out, and those from count on are never read.
template <typename Hits>
TARGET_AVX512 inline bool Straddling(const int32_t* table, int32_t i, int32_t count, int32_t limit,
                                     Hits hits) {
  if (i >= count) return false;
  // The lanes not read hold an entry that every test takes.
  const __mmask16 read = FirstLanes(std::min(16, count - i));
  const __m512i e = _mm512_mask_loadu_epi32(_mm512_set1_epi32(kNearestEntry), read, table + i);
  return (hits(e) & _mm512_mask_cmple_epi32_mask(read, e, _mm512_set1_epi32(limit))) != 0;
}

// Below kSingleExact the divisions are whole-quotient tests. Above it the groups that begin
// below kNearestEntry take the remainder test, the others the nearest quotient, for entries up
// to kRemainderEntry; any beyond that within the limit go one by one.
TARGET_AVX512 bool TableAvx512(int32_t c, const int32_t* table, int32_t count, int32_t limit) {
  const __m512i ci = _mm512_set1_epi32(c);
  const __m512 cf = _mm512_cvt_roundepi32_ps(ci, kNearest);
  const ReciprocalRemainderHits reciprocal{cf, ci};
  int32_t i = 0;
  if (c < kSingleExact) {
    const WholeQuotientHits whole{cf};
    return WholeGroups(table, i, count, limit, kReciprocalEntry, std::min(limit, kRemainderEntry),
                       whole, whole, reciprocal) ||
           Straddling(table, i, count, limit, whole);
  }
  const int32_t group_limit = std::min(limit, kRemainderEntry);
  const RemainderHits remainder{cf, ci};
  const NearestHits nearest{cf, ci};
  if (WholeGroups(table, i, count, group_limit, kNearestEntry, group_limit, remainder, nearest,
                  reciprocal))
    return true;
  if (limit != group_limit) return TablePlain(c, table, i, count, limit);
  if (i < count && table[i] < kNearestEntry) return Straddling(table, i, count, limit, remainder);
  return Straddling(table, i, count, limit, nearest);
}

// Divisors below c / kReciprocal14Quotient go by division; most composite candidates end among
// them anyway, at a small factor.
TARGET_AVX512 bool RangeAvx512(int32_t c, int32_t lo, int32_t hi) {
  if (c >= kSingleExact) return RangeAboveSingle(c, lo, hi);
  const int32_t split = std::max(lo, (c + kReciprocal14Quotient - 1) / kReciprocal14Quotient);
  if (split > lo && DivideRange512(c, lo, std::min(hi, split - 1))) return true;
  return split <= hi && ReciprocalRange512(c, split, hi);
}

// The eight candidates in the lanes, tried against one entry after another: the lanes that hit
// form the answer.
TARGET_AVX512 uint32_t FirstEight512(int32_t first, const int32_t* table) {
  const __m512d e = _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table)));
  const __m512d r = _mm512_div_pd(_mm512_set1_pd(1.0), e);
  const __m512d c = _mm512_add_pd(_mm512_set1_pd(first), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
  __mmask8 hits = 0;
  for (int64_t j = 0; j < 8; ++j) {
    const __m512i lane = _mm512_set1_epi64(j);
    const __m512d ej = _mm512_permutexvar_pd(lane, e);
    const __m512d q =
        _mm512_roundscale_pd(_mm512_mul_pd(c, _mm512_permutexvar_pd(lane, r)), kNearest);
    hits |= _mm512_cmp_pd_mask(_mm512_mul_pd(q, ej), c, _CMP_EQ_OQ);
  }
  return hits;
}

}  // namespace

// The vector division of primes/lanes.h, 64 consecutive divisors a round in four vectors.
TARGET_AVX512 bool DivideRange512(int32_t c, int32_t lo, int32_t hi) {
  return RangeByDivision<Avx512Single>(c, lo, hi);
}

// 64 consecutive divisors a round, in four independent vectors, two of them by division, which
// is exact for them as well, so that the divider and the multipliers work at once; the last
// rounds, of fewer than 64, go sixteen at a time with the lanes past hi masked out.
TARGET_AVX512 bool ReciprocalRange512(int32_t c, int32_t lo, int32_t hi) {
  const __m512 cv = _mm512_set1_ps(static_cast<float>(c));
  const __m512 step = _mm512_set1_ps(64.0f);
  __m512 d0 = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(lo)),
                            _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  __m512 d1 = _mm512_add_ps(d0, _mm512_set1_ps(16.0f));
  __m512 d2 = _mm512_add_ps(d0, _mm512_set1_ps(32.0f));
  __m512 d3 = _mm512_add_ps(d0, _mm512_set1_ps(48.0f));
  int32_t d = lo;
  for (; d <= hi - 63; d += 64) {
    if (WholeQuotient(cv, d0) | ReciprocalDivides(cv, d1) | WholeQuotient(cv, d2) |
        ReciprocalDivides(cv, d3))
      return true;
    d0 = _mm512_add_ps(d0, step);
    d1 = _mm512_add_ps(d1, step);
    d2 = _mm512_add_ps(d2, step);
    d3 = _mm512_add_ps(d3, step);
  }
  const __m512 hv = _mm512_set1_ps(static_cast<float>(hi));
  for (; d <= hi; d += 16) {
    if (ReciprocalDivides(cv, d0) & _mm512_cmp_ps_mask(d0, hv, _CMP_LE_OQ)) return true;
    d0 = _mm512_add_ps(d0, _mm512_set1_ps(16.0f));
  }
  return false;
}

TARGET_AVX512 uint32_t NearestGroupHits512(int32_t c, const int32_t* entries) {
  const __m512i ci = _mm512_set1_epi32(c);
  return NearestHits{_mm512_cvt_roundepi32_ps(ci, kNearest), ci}(Load(entries));
}

TARGET_AVX512 uint32_t RemainderGroupHits512(int32_t c, const int32_t* entries) {
  const __m512i ci = _mm512_set1_epi32(c);
  return RemainderHits{_mm512_cvt_roundepi32_ps(ci, kNearest), ci}(Load(entries));
}

TARGET_AVX512 uint32_t ReciprocalGroupHits512(int32_t c, const int32_t* entries) {
  const __m512i ci = _mm512_set1_epi32(c);
  return ReciprocalRemainderHits{_mm512_cvt_roundepi32_ps(ci, kNearest), ci}(Load(entries));
}

#if defined(SMALLTOOLS_AVX512_EMULATED)
#define SMALLTOOLS_STRING(x) #x
#define SMALLTOOLS_NAME(side) "avx512-emulated-" SMALLTOOLS_STRING(side)
const DivideKernels kAvx512Kernels = {SMALLTOOLS_NAME(SMALLTOOLS_AVX512_EMULATED), AnyProcessor,
                                      RangeAvx512, TableAvx512, FirstEight512};
const Avx512Set kSet = {&kAvx512Kernels,       DivideRange512,      ReciprocalRange512,
                        RemainderGroupHits512, NearestGroupHits512, ReciprocalGroupHits512};

}  // namespace avx512_emulated::SMALLTOOLS_AVX512_EMULATED
#else
const DivideKernels kAvx512Kernels = {"avx512", HasAvx512, RangeAvx512, TableAvx512, FirstEight512};
#endif
