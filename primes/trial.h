// The trial-division search of primes-trial, beside its FindPrime: the test it is made of.
#pragma once

#include <cstdint>

// 1 when no d with 2 <= d <= candidate - 1 divides candidate, else 0; below 3 there is no such
// d and the answer is 1.
int32_t CheckPrime(int32_t candidate);
