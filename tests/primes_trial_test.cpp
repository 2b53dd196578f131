// The trial-division search: every integer from 2 to one below the candidate is tried.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "primes/findprime.h"
#include "primes/kernels.h"
#include "primes/trial.h"
#include "reference/primes.h"
#include "tests/kernel_entries.h"
#include "tests/run.h"

namespace {

using reference::FindInGuardedTable;
using reference::PrimesBelow;

TEST(TrialCheckPrime, KnownPrimesAndComposites) {
  for (int32_t p : {2, 3, 5, 7, 11, 13, 97}) EXPECT_EQ(CheckPrime(p), 1) << p;
  for (int32_t c : {4, 9, 15, 25, 49}) EXPECT_EQ(CheckPrime(c), 0) << c;
  for (int32_t c : {1, 0, -1, INT32_MIN}) EXPECT_EQ(CheckPrime(c), 1) << c;  // no divisor to try
}

// The grouped divisions answer exactly as the remainder loop, on both sides of 2^24, where
// single precision gives way to double precision, and for the largest squares of primes.
TEST(TrialCheckPrime, AgreesWithTheRemainderLoop) {
  std::vector<int32_t> candidates;
  for (int32_t c = 2; c < 3000; ++c) candidates.push_back(c);
  for (int32_t c = (1 << 24) - 80; c < (1 << 24) + 20; ++c) candidates.push_back(c);
  for (int32_t c : {16769023, 16785407, 4093 * 4093, 4099 * 4099}) candidates.push_back(c);
  for (int32_t c : candidates) ASSERT_EQ(CheckPrime(c), reference::TrialCheckPrime(c)) << c;
}

TEST(TrialCheckPrime, TheLargestIntegerIsPrime) {
  EXPECT_EQ(CheckPrime(INT32_MAX - 1), 0);
  // 2^31 - 3 divisions: seconds on the machine itself, many minutes when an emulator carries out
  // each vector division. There the kernel tests hold every kernel to the remainder loop on
  // ranges at the largest Integers and at each place where a kernel changes method.
  if (!testing_support::EmulatorPrefix().empty()) GTEST_SKIP() << "too slow under an emulator";
  EXPECT_EQ(CheckPrime(INT32_MAX), 1);
}

TEST(TrialFindPrime, FillsTheFirstPrimesAndNothingElse) {
  const std::vector<int32_t> expected = PrimesBelow(200000);
  for (int32_t n : {1, 5, 100, 1000, 10000}) {
    int32_t intact = 0;
    const std::vector<int32_t> table = FindInGuardedTable(FindPrime, n, &intact);
    EXPECT_EQ(intact, 1) << n;
    EXPECT_EQ(table, std::vector<int32_t>(expected.begin(), expected.begin() + n)) << n;
  }
  int32_t intact = 0;
  EXPECT_EQ(FindInGuardedTable(FindPrime, 100, &intact).back(), 541);
}

// The first 10,000 primes on every kernel set, up to 104,729, past every place where the range
// test changes method for them.
using TrialFindPrimeOn = kernel_entries::PerSet;

TEST_P(TrialFindPrimeOn, FindsTheSamePrimes) {
  const std::vector<int32_t> expected = PrimesBelow(104730);
  const DivideKernels* set = &Set();
  int32_t intact = 0;
  const std::vector<int32_t> table = FindInGuardedTable(
      [set](int32_t count, int32_t* primes) { FindPrimeWith(*set, count, primes); },
      static_cast<int32_t>(expected.size()), &intact);
  EXPECT_EQ(intact, 1);
  EXPECT_EQ(table, expected);
}

INSTANTIATE_TEST_SUITE_P(Kernels, TrialFindPrimeOn, testing::ValuesIn(kernel_entries::Entries()),
                         kernel_entries::TestName);

TEST(TrialFindPrime, WritesNothingForACountOfZeroOrLess) {
  for (int32_t n : {0, -1, INT32_MIN}) {
    int32_t intact = 0;
    FindInGuardedTable(FindPrime, n, &intact);
    EXPECT_EQ(intact, 1) << n;
  }
}

}  // namespace
