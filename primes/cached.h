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

// The first eight primes, 2 to 19, against eight consecutive candidates at once, by residues:
// the candidates' residues modulo 210 (2 3 5 7), 143 (11 13) and 323 (17 19), which the search
// steps by eight.
struct FirstEightResidues {
  int32_t of210;
  int32_t of143;
  int32_t of323;
};

// The residues of first, for first >= 0.
FirstEightResidues ResiduesOf(int32_t first);

// Bit i (0 to 7) is set when one of the primes 2 to 19 divides first + i, for the residues of
// first.
uint32_t DivisibleByFirstEight(FirstEightResidues residues);

// The residues of first + 8, from those of first.
FirstEightResidues StepEight(FirstEightResidues residues);

// FindPrime's search from candidate on, on the given kernels, with found primes already in the
// table as the search from 2 leaves them when it reaches candidate, until the table holds n
// primes or no Integer is left to try. Of the found primes the search needs only those from 2
// in order up to the first whose square is above every candidate it tries, which the tests use
// to start near the largest Integer with the primes up to 46,349.
void FindPrimeFrom(const DivideKernels& kernels, int32_t candidate, int32_t found, int32_t n,
                   int32_t* table);
