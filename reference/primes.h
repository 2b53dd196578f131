// What both prime searches are held to: sieves, the integer square root, and each search as
// its program describes it, with plain remainders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

// Every prime below limit, in increasing order.
std::vector<int32_t> PrimesBelow(int32_t limit);

// Every prime p with from <= p <= to, in increasing order, for 2 <= from <= to: a sieve of
// that window alone, by the primes up to its square root.
std::vector<int32_t> PrimesBetween(int32_t from, int32_t to);

// The largest r with r * r <= c, for c >= 0.
int32_t IntegerRoot(int32_t c);

// Bit i (0 to 7) set when one of the primes 2 to 19 divides first + i, for 0 <= first <=
// INT32_MAX - 7: what remainder tests of eight consecutive candidates against the first eight
// primes answer.
uint32_t FirstEightPrimesDivide(int32_t first);

// primes-trial's search: a candidate is prime when no d with 2 <= d < candidate divides it.
int32_t TrialCheckPrime(int32_t candidate);
void TrialFindPrime(int32_t n, int32_t* table);

// primes-cached's search: a candidate is prime when no d with 2 <= d <= its integer square
// root divides it; once more than four primes are known, only those in the table up to that
// root are tried.
int32_t CachedCheckPrime(int32_t candidate);
int32_t CachedCheckPrime2(int32_t candidate, const int32_t* table, int32_t known);
void CachedFindPrime(int32_t n, int32_t* table);

// FindPrime's n entries, from a table with guard entries on both sides that must stay
// untouched; *guards_intact tells whether they did.
template <typename Find>
std::vector<int32_t> FindInGuardedTable(Find find, int32_t n, int32_t* guards_intact) {
  constexpr int32_t kGuard = -12345;
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0);
  std::vector<int32_t> table(size + 8, kGuard);
  find(n, table.data() + 4);
  bool intact = true;
  for (std::size_t i = 0; i < 4; ++i)
    intact = intact && table[i] == kGuard && table[size + 4 + i] == kGuard;
  *guards_intact = intact ? 1 : 0;
  return std::vector<int32_t>(table.begin() + 4,
                              table.begin() + 4 + static_cast<std::ptrdiff_t>(size));
}

}  // namespace reference
