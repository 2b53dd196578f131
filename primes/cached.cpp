// The prime-cache search of primes-cached: a candidate is divided by the primes already found,
// read where they stand in the prime table, up to its integer square root.
#include <bit>
#include <cmath>
#include <cstdint>

#include "primes/cached.h"
#include "primes/findprime.h"
#include "primes/kernels.h"

// The integer square root of candidate, at most 46,340; below 1 no divisor is tried. The
// double square root is correctly rounded, so for m * m it is m, and for m * m < c <
// (m + 1) * (m + 1) it stays below m + 1: the true root is at least 1 / (2 m + 2) below it,
// far more than half a unit in the last place of numbers below 2^16. Truncation therefore
// gives what floor gives, for every 32-bit candidate, without a call.
int32_t DivisorLimit(int32_t candidate) {
  if (candidate < 1) return 0;
  return static_cast<int32_t>(std::sqrt(static_cast<double>(candidate)));
}

namespace {

// CheckPrime and CheckPrime2, on the given kernels.
bool IsPrime(const DivideKernels& kernels, int32_t candidate) {
  return !kernels.range(candidate, 2, DivisorLimit(candidate));
}

// With so few primes known the table would not reach far enough; plain trial division up to
// the square root answers instead.
bool IsPrime2(const DivideKernels& kernels, int32_t candidate, const int32_t* table,
              int32_t known) {
  if (known <= 4) return IsPrime(kernels, candidate);
  return !kernels.table(candidate, table, known, DivisorLimit(candidate));
}

}  // namespace

int32_t CheckPrime(int32_t candidate) { return IsPrime(ChosenKernels(), candidate) ? 1 : 0; }

int32_t CheckPrime2(int32_t candidate, const int32_t* table, int32_t known) {
  return IsPrime2(ChosenKernels(), candidate, table, known) ? 1 : 0;
}

// The search from candidate on, with found primes already in the table, as the search from 2
// leaves them when it reaches candidate (FindPrime is that search). Of them the walks read
// only those up to each candidate's limit, and the one after.
//
// Once eight primes are known and the candidate is at least the square of the eighth, every
// candidate's walk over the table begins with all of entries 0 to 7, each within its limit.
// So eight consecutive candidates are tried against those eight entries at once, and only the
// survivors walk on from entry 8, one after another in increasing order, each with the count
// of primes known when its turn comes: the count the search one candidate at a time would
// pass it. Each prime is thus stored at the next index as it is found, and no entry at or
// beyond the known count is read.
void FindPrimeFrom(const DivideKernels& kernels, int32_t candidate, int32_t found, int32_t n,
                   int32_t* table) {
  for (; found < n && (found < 8 || int64_t{table[7]} * table[7] > candidate); ++candidate) {
    if (IsPrime2(kernels, candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) return;  // no Integer lies beyond the last prime
  }
  for (; found < n && candidate <= INT32_MAX - 8; candidate += 8) {
    for (uint32_t left = ~kernels.first_eight(candidate, table) & 0xffu; left != 0 && found < n;
         left &= left - 1) {
      const int32_t c = candidate + std::countr_zero(left);
      if (!kernels.table(c, table + 8, found - 8, DivisorLimit(c))) table[found++] = c;
    }
  }
  for (; found < n; ++candidate) {
    if (IsPrime2(kernels, candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) return;
  }
}

void FindPrimeWith(const DivideKernels& kernels, int32_t n, int32_t* table) {
  FindPrimeFrom(kernels, 2, 0, n, table);
}

void FindPrime(int32_t n, int32_t* table) { FindPrimeWith(ChosenKernels(), n, table); }
