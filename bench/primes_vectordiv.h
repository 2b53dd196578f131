// The prime searches of the first release (vector division), kept as a baseline.
#pragma once

#include <cstdint>

namespace vectordiv {

bool AnyDivisorInRange(int32_t c, int32_t lo, int32_t hi);
bool AnyDivisorInTable(int32_t c, const int32_t* table, int32_t count, int32_t limit);

// FindPrime of primes-trial and of primes-cached as they were.
void TrialFindPrime(int32_t n, int32_t* table);
void CachedFindPrime(int32_t n, int32_t* table);

}  // namespace vectordiv
