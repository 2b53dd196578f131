// The one interface between the prime table driver and a search strategy.
#pragma once

#include <cstdint>

struct DivideKernels;

// 2,147,483,647, the largest 32-bit Integer, is itself the 105,097,565th prime: no table of
// more primes can be filled.
inline constexpr int32_t kMaxPrimes = 105097565;

// Fills table[0] to table[n - 1] with the first n primes in increasing order, writing each
// entry once, in index order, as its prime is found; for n of 0 or less it writes nothing.
// table has room for at least n entries. n is at most kMaxPrimes: the search ends at
// 2,147,483,647, so a larger n gets only the kMaxPrimes primes there are.
void FindPrime(int32_t n, int32_t* table);

// FindPrime with the given set of divisibility kernels in place of the one chosen for this
// processor: the search that the tests and benchmarks hold every usable set to.
void FindPrimeWith(const DivideKernels& kernels, int32_t n, int32_t* table);
