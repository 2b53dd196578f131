// The prime-cache search of primes-cached: a candidate is divided by the primes already found,
// read where they stand in the prime table, up to its integer square root.
#include <cmath>
#include <cstdint>

#include "primes/divides.h"
#include "primes/findprime.h"

namespace {

// The integer square root of candidate: for every positive 32-bit candidate the double square
// root, rounded down, is exact, and at most 46,340. Below 1 no divisor is tried.
int32_t DivisorLimit(int32_t candidate) {
  if (candidate < 1) return 0;
  return static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(candidate))));
}

}  // namespace

int32_t CheckPrime(int32_t candidate) {
  return AnyDivisorInRange(candidate, 2, DivisorLimit(candidate)) ? 0 : 1;
}

// With so few primes known the table would not reach far enough; plain trial division up to
// the square root answers instead.
int32_t CheckPrime2(int32_t candidate, const int32_t* table, int32_t known) {
  if (known <= 4) return CheckPrime(candidate);
  return AnyDivisorInTable(candidate, table, known, DivisorLimit(candidate)) ? 0 : 1;
}

void FindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (CheckPrime2(candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;  // no Integer lies beyond the last prime
  }
}
