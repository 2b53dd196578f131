#include "reference/primes.h"

#include <algorithm>
#include <cmath>

namespace reference {

std::vector<int32_t> PrimesBelow(int32_t limit) {
  std::vector<bool> composite(static_cast<std::size_t>(limit > 0 ? limit : 0), false);
  std::vector<int32_t> primes;
  for (int64_t i = 2; i < limit; ++i) {
    if (composite[static_cast<std::size_t>(i)]) continue;
    primes.push_back(static_cast<int32_t>(i));
    for (int64_t j = i * i; j < limit; j += i) composite[static_cast<std::size_t>(j)] = true;
  }
  return primes;
}

std::vector<int32_t> PrimesBetween(int32_t from, int32_t to) {
  static const std::vector<int32_t> small = PrimesBelow(46341);  // 46341^2 > 2^31 - 1
  std::vector<bool> composite(static_cast<std::size_t>(int64_t{to} - from + 1), false);
  for (int64_t p : small) {
    if (p * p > to) break;
    for (int64_t j = std::max(p * p, (from + p - 1) / p * p); j <= to; j += p)
      composite[static_cast<std::size_t>(j - from)] = true;
  }
  std::vector<int32_t> primes;
  for (int64_t i = from; i <= to; ++i)
    if (!composite[static_cast<std::size_t>(i - from)]) primes.push_back(static_cast<int32_t>(i));
  return primes;
}

int32_t IntegerRoot(int32_t c) {
  // The double square root is only a first guess, put right in integers, so that the answer
  // rests on no argument about its rounding.
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(c)));
  while (r * r > c) --r;
  while ((r + 1) * (r + 1) <= c) ++r;
  return static_cast<int32_t>(r);
}

uint32_t FirstEightPrimesDivide(int32_t first) {
  uint32_t hits = 0;
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t p : {2, 3, 5, 7, 11, 13, 17, 19})
      if ((first + i) % p == 0) hits |= 1u << i;
  return hits;
}

int32_t TrialCheckPrime(int32_t candidate) {
  for (int32_t d = 2; d < candidate; ++d)
    if (candidate % d == 0) return 0;
  return 1;
}

void TrialFindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (TrialCheckPrime(candidate)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;
  }
}

int32_t CachedCheckPrime(int32_t candidate) {
  if (candidate < 4) return 1;  // no d with d * d <= candidate is 2 or more
  const int32_t limit = IntegerRoot(candidate);
  for (int32_t d = 2; d <= limit; ++d)
    if (candidate % d == 0) return 0;
  return 1;
}

int32_t CachedCheckPrime2(int32_t candidate, const int32_t* table, int32_t known) {
  if (known <= 4) return CachedCheckPrime(candidate);
  const int32_t limit = candidate < 1 ? 0 : IntegerRoot(candidate);
  for (int32_t i = 0; i < known; ++i) {
    if (table[i] > limit) return 1;
    if (candidate % table[i] == 0) return 0;
  }
  return 1;
}

void CachedFindPrime(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate) {
    if (CachedCheckPrime2(candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) break;
  }
}

}  // namespace reference
