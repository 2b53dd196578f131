// The trial-division search of primes-trial: a candidate is prime when no integer from 2 to
// one below it divides it. No square-root bound, no skipped divisors, no use of the primes
// already found: the table is only written.
#include <cstdint>

#include "primes/findprime.h"
#include "primes/kernels.h"
#include "primes/trial.h"

namespace {

bool IsPrime(const DivideKernels& kernels, int32_t candidate) {
  // No divisor lies between 2 and candidate - 1 below 3.
  return candidate < 3 || !kernels.range(candidate, 2, candidate - 1);
}

}  // namespace

int32_t CheckPrime(int32_t candidate) { return IsPrime(ChosenKernels(), candidate) ? 1 : 0; }

void FindPrimeWith(const DivideKernels& kernels, int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (IsPrime(kernels, candidate)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;  // no Integer lies beyond the last prime
  }
}

void FindPrime(int32_t n, int32_t* table) { FindPrimeWith(ChosenKernels(), n, table); }
