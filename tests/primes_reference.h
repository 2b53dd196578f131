// What both prime searches must agree with: a sieve, and the plain remainder loop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testing_support {

// Every prime below limit, in increasing order.
inline std::vector<int32_t> PrimesBelow(int32_t limit) {
  std::vector<bool> composite(static_cast<std::size_t>(limit), false);
  std::vector<int32_t> primes;
  for (int64_t i = 2; i < limit; ++i) {
    if (composite[static_cast<std::size_t>(i)]) continue;
    primes.push_back(static_cast<int32_t>(i));
    for (int64_t j = i * i; j < limit; j += i) composite[static_cast<std::size_t>(j)] = true;
  }
  return primes;
}

// The largest r with r * r <= c, for c >= 0, in integers alone.
inline int32_t IntegerRoot(int32_t c) {
  int64_t lo = 0, hi = 46341;
  while (hi - lo > 1) {
    const int64_t mid = (lo + hi) / 2;
    (mid * mid <= c ? lo : hi) = mid;
  }
  return static_cast<int32_t>(lo);
}

// Every prime p with from <= p <= to, in increasing order, for 2 <= from <= to: a sieve of
// that window alone, by the primes up to its square root.
inline std::vector<int32_t> PrimesBetween(int32_t from, int32_t to) {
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

// FindPrime's n entries, in a table with guard entries on both sides that must stay untouched.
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

}  // namespace testing_support
