// The vector division of the range tests of the sets for AVX (divides_avx.cpp), for AVX-512
// (below kSingleExact in divides_avx512.cpp) and for Advanced SIMD (divides_neon.cpp), written
// once over the few operations of their lanes; why it gives the answers of the remainder loops is
// told beside kSingleExact in kernels.h.
//
// A function may use the instructions of an extension only when it is compiled for it, so a
// file that includes this header first defines PRIMES_LANES_TARGET as the target attribute its
// lanes need (or as nothing where they need none), and instantiates the templates below only
// there: each such file has copies of its own, in an anonymous namespace. A type of lanes L
// provides:
//   L::Real, L::Mask  a vector of L::kLanes reals (float or double), and the lanes of a test
//   L::Counter        an integer that counts divisors a round past the end of a range
//   Broadcast(x)      every lane the whole number x; Iota(): lane i holds i
//   Add(a, b), Div(a, b), AtMost(a, b): lane by lane a + b, a / b correctly rounded, a <= b
//   Whole(q)          the lanes of q that have no fraction
//   And, Or, Any      of masks
#pragma once

#include <cstdint>

#include "primes/kernels.h"

#ifndef PRIMES_LANES_TARGET
#error "define PRIMES_LANES_TARGET before including primes/lanes.h"
#endif

namespace {

// The lanes whose divisor d divides c.
template <typename L>
PRIMES_LANES_TARGET inline typename L::Mask WholeQuotients(typename L::Real c, typename L::Real d) {
  return L::Whole(L::Div(c, d));
}

// The lanes whose divisor d divides c and lies within the range.
template <typename L>
PRIMES_LANES_TARGET inline typename L::Mask Hits(typename L::Real c, typename L::Real d,
                                                 typename L::Real hi) {
  return L::And(WholeQuotients<L>(c, d), L::AtMost(d, hi));
}

// The range test (DivideKernels::range) by division in the reals of L: 4 * kLanes consecutive
// divisors a round, in four independent vectors, so that several divisions are in flight at once.
template <typename L>
PRIMES_LANES_TARGET bool RangeByDivision(int32_t c, int32_t lo, int32_t hi) {
  using Real = typename L::Real;
  constexpr int32_t kLanes = L::kLanes;
  const Real cv = L::Broadcast(c);
  const Real hv = L::Broadcast(hi);
  const Real step = L::Broadcast(4 * kLanes);
  Real d0 = L::Add(L::Broadcast(lo), L::Iota());
  Real d1 = L::Add(d0, L::Broadcast(kLanes));
  Real d2 = L::Add(d0, L::Broadcast(2 * kLanes));
  Real d3 = L::Add(d0, L::Broadcast(3 * kLanes));
  for (typename L::Counter d = lo; d <= hi; d += 4 * kLanes) {
    if (L::Any(L::Or(L::Or(Hits<L>(cv, d0, hv), Hits<L>(cv, d1, hv)),
                     L::Or(Hits<L>(cv, d2, hv), Hits<L>(cv, d3, hv)))))
      return true;
    d0 = L::Add(d0, step);
    d1 = L::Add(d1, step);
    d2 = L::Add(d2, step);
    d3 = L::Add(d3, step);
  }
  return false;
}

// The range test: single precision below kSingleExact, double from there on.
template <typename Single, typename Double>
PRIMES_LANES_TARGET bool RangeByDivision(int32_t c, int32_t lo, int32_t hi) {
  return c < kSingleExact ? RangeByDivision<Single>(c, lo, hi) : RangeByDivision<Double>(c, lo, hi);
}

}  // namespace
