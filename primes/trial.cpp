// The trial-division search of primes-trial: a candidate is prime when no integer from 2 to
// one below it divides it. No square-root bound, no skipped divisors, no use of the primes
// already found: the table is only written.
#include <cstdint>

#include "primes/divides.h"
#include "primes/findprime.h"
#include "primes/trial.h"

int32_t CheckPrime(int32_t candidate) {
  if (candidate < 3) return 1;  // no divisor lies between 2 and candidate - 1
  return AnyDivisorInRange(candidate, 2, candidate - 1) ? 0 : 1;
}

void FindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (CheckPrime(candidate)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;  // no Integer lies beyond the last prime
  }
}
