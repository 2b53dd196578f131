// The prime-cache search of primes-cached, beside its FindPrime: the pieces it is made of.
#pragma once

#include <cstdint>

struct DivideKernels;

// 1 when no d with 2 <= d <= the integer square root of candidate divides it, else 0; below 4
// no divisor is tried and the answer is 1.
int32_t CheckPrime(int32_t candidate);

// The same answer from the primes already found, table[0] to table[known - 1] in increasing
// order: only those up to the square root are tried. With four or fewer known it is
// CheckPrime's.
int32_t CheckPrime2(int32_t candidate, const int32_t* table, int32_t known);

// The integer square root of candidate, at most 46,340; 0 below 1.
int32_t DivisorLimit(int32_t candidate);

// FindPrime's search from candidate on, on the given kernels, with found primes already in the
// table as the search from 2 leaves them when it reaches candidate, until the table holds n
// primes or no Integer is left to try.
void FindPrimeFrom(const DivideKernels& kernels, int32_t candidate, int32_t found, int32_t n,
                   int32_t* table);
