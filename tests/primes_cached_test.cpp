// The prime-cache search: candidates are divided by the primes already in the table, up to
// their integer square root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "primes/cached.h"
#include "primes/findprime.h"
#include "primes/kernels.h"
#include "reference/primes.h"
#include "tests/kernel_entries.h"

namespace {

using reference::FindInGuardedTable;
using reference::PrimesBelow;
using reference::PrimesBetween;

TEST(CachedCheckPrime, TriesTheSquareRootItself) {
  for (int32_t p : {2, 3, 5, 7, 11, 13}) EXPECT_EQ(CheckPrime(p), 1) << p;
  for (int32_t c : {4, 9, 25, 49}) EXPECT_EQ(CheckPrime(c), 0) << c;
  for (int32_t c : {1, 0, -5, INT32_MIN}) EXPECT_EQ(CheckPrime(c), 1) << c;
}

// The limit comes from the truncated double square root: at every perfect square and on both
// sides of it it must be the integer square root.
TEST(CachedDivisorLimit, IsTheIntegerSquareRootAtEverySquareAndItsNeighbours) {
  for (int32_t m = 1; m <= 46340; ++m) {
    const int32_t square = m * m;
    ASSERT_EQ(DivisorLimit(square - 1), m - 1) << square - 1;
    ASSERT_EQ(DivisorLimit(square), m) << square;
    ASSERT_EQ(DivisorLimit(square + 1), m) << square + 1;
  }
  EXPECT_EQ(DivisorLimit(INT32_MAX), 46340);
  for (int32_t c : {0, -1, INT32_MIN}) EXPECT_EQ(DivisorLimit(c), 0) << c;
}

TEST(CachedCheckPrime, AgreesWithTheRemainderLoopOverTheWholeRange) {
  std::vector<int32_t> candidates;
  for (int32_t c = 2; c < 5000; ++c) candidates.push_back(c);
  for (int32_t c = (1 << 24) - 80; c < (1 << 24) + 20; ++c) candidates.push_back(c);
  for (int32_t c = INT32_MAX - 200; c < INT32_MAX; ++c) candidates.push_back(c);
  candidates.push_back(INT32_MAX);
  candidates.push_back(46337 * 46337);  // the largest square of a prime in range
  for (int32_t c : candidates) ASSERT_EQ(CheckPrime(c), reference::CachedCheckPrime(c)) << c;
}

TEST(CachedCheckPrime2, AFewKnownPrimesFallBackToCheckPrime) {
  const std::vector<int32_t> nonsense = {4, 6, 8, 9, 10};
  for (int32_t known = 0; known <= 4; ++known)
    for (int32_t c : {2, 3, 4, 12, 13, 25, 121, 169})
      EXPECT_EQ(CheckPrime2(c, nonsense.data(), known), CheckPrime(c));
}

TEST(CachedCheckPrime2, WalksTheTableUpToTheLimit) {
  const std::vector<int32_t> first5 = {2, 3, 5, 7, 11};
  EXPECT_EQ(CheckPrime2(121, first5.data(), 5), 0);  // the limit 11 itself divides
  EXPECT_EQ(CheckPrime2(113, first5.data(), 5), 1);  // the walk stops at 11, above the limit 10
  EXPECT_EQ(CheckPrime2(169, first5.data(), 5), 1);  // the five entries run out before 13
  EXPECT_EQ(CheckPrime2(12, first5.data(), 5), 0);
}

// Every known count from the threshold up, with a table of exactly that many entries, so that
// a read past the known count is caught by the address sanitizer, and candidates on both sides
// of 2^24 and up to the largest Integer.
TEST(CachedCheckPrime2, AgreesWithTheRemainderLoopForEveryKnownCount) {
  const std::vector<int32_t> primes = PrimesBelow(46400);
  const std::vector<int32_t> candidates = {
      12,       13,       143,        169,        289,        361,           529,
      1849,     3481,     10403,      104729,     104730,     (1 << 24) - 3, 16777213,
      16777259, 16785407, 2147395600, 2147483629, 2147483646, INT32_MAX};
  for (std::size_t known = 5; known <= 40; ++known) {
    const std::vector<int32_t> table(primes.begin(),
                                     primes.begin() + static_cast<std::ptrdiff_t>(known));
    for (int32_t c : candidates) {
      const auto count = static_cast<int32_t>(known);
      ASSERT_EQ(CheckPrime2(c, table.data(), count),
                reference::CachedCheckPrime2(c, table.data(), count))
          << c << " known " << known;
    }
  }
  const int32_t all = static_cast<int32_t>(primes.size());
  for (int32_t c : {INT32_MAX, INT32_MAX - 1, 2147395600, 2147483629, 46337 * 46337})
    EXPECT_EQ(CheckPrime2(c, primes.data(), all), reference::CachedCheckPrime(c)) << c;
}

TEST(CachedFindPrime, FillsTheFirstPrimesAndNothingElse) {
  const std::vector<int32_t> first6 = {2, 3, 5, 7, 11, 13};
  int32_t intact = 0;
  EXPECT_EQ(FindInGuardedTable(FindPrime, 6, &intact), first6);
  EXPECT_EQ(intact, 1);
  EXPECT_EQ(FindInGuardedTable(FindPrime, 100, &intact).back(), 541);
  for (int32_t n : {0, -1, INT32_MIN}) {
    FindInGuardedTable(FindPrime, n, &intact);
    EXPECT_EQ(intact, 1) << n;
  }
}

// The residue masks at every offset of each modulus, 210, 143 and 323, and near the largest
// Integer; and the steps of eight from every offset, which the search takes in place of the
// residues.
TEST(CachedFirstEight, TheResiduesAnswerAsTheRemainderLoopAtEveryOffset) {
  std::vector<int32_t> firsts;
  for (int32_t first = 0; first < 210 * 143 + 323; ++first) firsts.push_back(first);
  for (int32_t first = INT32_MAX - 7 - 400; first <= INT32_MAX - 7; ++first)
    firsts.push_back(first);
  for (int32_t first : firsts) {
    const FirstEightResidues residues = ResiduesOf(first);
    ASSERT_EQ(DivisibleByFirstEight(residues), reference::FirstEightPrimesDivide(first)) << first;
    if (first > INT32_MAX - 15) continue;
    const FirstEightResidues next = StepEight(residues);
    const FirstEightResidues expected = ResiduesOf(first + 8);
    ASSERT_EQ(next.of210, expected.of210) << first;
    ASSERT_EQ(next.of143, expected.of143) << first;
    ASSERT_EQ(next.of323, expected.of323) << first;
  }
}

// Every entry at or beyond the known count holds 1, which divides every candidate: a search
// that read one would take every later candidate for a composite.
TEST(CachedFindPrime, ReadsNoEntryAtOrBeyondTheKnownCount) {
  const int32_t n = 100000;
  std::vector<int32_t> table(n, 1);
  FindPrime(n, table.data());
  const std::vector<int32_t> expected = PrimesBelow(1300000);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), expected.begin()));
}

// Each batch the search walks, as the walk was given it.
struct WalkedBatch {
  std::vector<int32_t> candidates;
  std::vector<int32_t> counts;
};

std::vector<WalkedBatch>* recorded_batches = nullptr;

void RecordingWalk(const int32_t* table, const int32_t* candidates, const int32_t* counts,
                   int32_t m, bool* divisible) {
  recorded_batches->push_back({{candidates, candidates + m}, {counts, counts + m}});
  kPlainKernels.walk(table, candidates, counts, m, divisible);
}

// A batch holds, in order, every candidate that none of the first eight primes divides, and
// each walks exactly the primes from the ninth, 23, up to its square root: not one more, which
// would cost a multiplication and a comparison each but change no answer, and not one fewer.
// From 2 up to 1,299,709, where every odd square falls at the first place of a block; started
// so that a square falls at each other place, with the primes up to 46,349 known; and near the
// largest Integer.
TEST(CachedFindPrime, WalksEachCandidateThroughThePrimesUpToItsSquareRootAndNoFurther) {
  DivideKernels recording = kPlainKernels;
  recording.walk = RecordingWalk;
  const std::vector<int32_t> known = PrimesBelow(46350);
  const auto all = static_cast<int32_t>(known.size());
  struct Search {
    int32_t from;
    int32_t found;
    int32_t n;
  };
  std::vector<Search> searches = {{2, 0, 100000}, {INT32_MAX - 20000, all, all + 900}};
  for (int32_t p : {23, 29, 997, 46337})
    for (int32_t place = 1; place < 8; ++place) searches.push_back({p * p - place, all, all + 40});
  for (const Search& search : searches) {
    std::vector<WalkedBatch> batches;
    recorded_batches = &batches;
    std::vector<int32_t> table(known.begin(), known.begin() + search.found);
    table.resize(static_cast<std::size_t>(search.n));
    FindPrimeFrom(recording, search.from, search.found, search.n, table.data());
    recorded_batches = nullptr;
    ASSERT_FALSE(batches.empty());
    int32_t next = batches.front().candidates.front();
    for (const WalkedBatch& batch : batches) {
      for (std::size_t j = 0; j < batch.candidates.size(); ++j) {
        const int32_t c = batch.candidates[j];
        while (std::any_of(known.begin(), known.begin() + 8,
                           [next](int32_t p) { return next % p == 0; }))
          ++next;
        ASSERT_EQ(c, next) << "from " << search.from;
        ++next;
        const auto walked = static_cast<int32_t>(
            std::upper_bound(known.begin() + 8, known.end(), DivisorLimit(c)) - known.begin() - 8);
        ASSERT_EQ(batch.counts[j], walked) << c;
      }
    }
  }
}

// The first million primes and more, on every kernel set, with the batches of every size the
// search makes there: past the 1,077,871st the candidates pass 2^24, beyond which single
// precision no longer holds every candidate and the walk's limits must still hold.
using CachedFindPrimeOn = kernel_entries::PerSet;

TEST_P(CachedFindPrimeOn, AgreesWithASieveAcross2To24) {
  const std::vector<int32_t> expected = PrimesBelow(1 << 25);
  const int32_t n = 1200000;
  const DivideKernels* set = &Set();
  int32_t intact = 0;
  const std::vector<int32_t> table = FindInGuardedTable(
      [set](int32_t count, int32_t* primes) { FindPrimeWith(*set, count, primes); }, n, &intact);
  EXPECT_EQ(intact, 1);
  ASSERT_GT(table.back(), 1 << 24);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), expected.begin()));
}

// Every count of primes from 0 to 600, on every kernel set: the search ends at every place of
// its first batches, each of which holds more primes than the table has room left for, and
// writes none past the table's end.
TEST_P(CachedFindPrimeOn, StopsAtEveryCountWithinABatch) {
  const std::vector<int32_t> expected = PrimesBelow(5000);
  const DivideKernels* set = &Set();
  for (int32_t n = 0; n <= 600; ++n) {
    int32_t intact = 0;
    const std::vector<int32_t> table = FindInGuardedTable(
        [set](int32_t count, int32_t* primes) { FindPrimeWith(*set, count, primes); }, n, &intact);
    ASSERT_EQ(intact, 1) << n;
    ASSERT_TRUE(std::equal(table.begin(), table.end(), expected.begin())) << n;
  }
}

// The search started so that the square of an entry falls at every place of a block of eight,
// the last included: a square must meet the entry it is the square of, or it is stored as a
// prime. The entries are from the first that a walk tries to the largest any walk below 2^31
// reads.
TEST_P(CachedFindPrimeOn, TriesEverySquareAtEveryPlaceOfABlock) {
  const std::vector<int32_t> known = PrimesBelow(46350);
  const auto found = static_cast<int32_t>(known.size());
  const DivideKernels& set = Set();
  for (int32_t p : {23, 29, 997, 46337}) {
    for (int32_t place = 0; place < 8; ++place) {
      const int32_t from = p * p - place;
      const std::vector<int32_t> expected = PrimesBetween(from, from + 63);
      std::vector<int32_t> table(known);
      table.resize(known.size() + expected.size());
      FindPrimeFrom(set, from, found, static_cast<int32_t>(table.size()), table.data());
      EXPECT_EQ(std::vector<int32_t>(table.begin() + found, table.end()), expected)
          << p << " squared at place " << place;
    }
  }
}

// Windows of candidates spread up to 2^31 - 1, each searched on every kernel set as the search
// from 2 reaches it: with the primes up to 46,340 (and one more) known, which are all that any
// walk below 2^31 reads, and the window's primes stored after them as they are found. The
// windows start at every residue modulo 8, so that the eight-candidate steps meet the window's
// end at every offset, and the last two end at the largest Integer.
TEST_P(CachedFindPrimeOn, AgreesWithASieveInWindowsUpToTheLargestInteger) {
  const std::vector<int32_t> known = PrimesBelow(46350);
  constexpr int32_t kWindow = 1 << 15;
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < 160; ++i)
    starts.push_back(
        static_cast<int32_t>((1 << 24) + int64_t{i} * ((INT32_MAX - (1 << 24)) / 160)) + i % 8);
  for (int32_t s : {(1 << 24) - kWindow / 2, INT32_MAX - kWindow + 1, INT32_MAX - kWindow - 3})
    starts.push_back(s);
  const DivideKernels& set = Set();
  for (int32_t from : starts) {
    const int32_t to =
        static_cast<int32_t>(std::min<int64_t>(int64_t{from} + kWindow - 1, INT32_MAX));
    const std::vector<int32_t> expected = PrimesBetween(from, to);
    // One entry more than the window holds: past the window the search must stop at the
    // next prime, or, after the largest Integer, at nothing.
    const auto found = static_cast<int32_t>(known.size());
    const auto n = found + static_cast<int32_t>(expected.size()) + 1;
    const int32_t next =
        to == INT32_MAX
            ? -1
            : PrimesBetween(to + 1,
                            static_cast<int32_t>(std::min<int64_t>(int64_t{to} + 400, INT32_MAX)))
                  .front();
    std::vector<int32_t> table(known);
    table.resize(static_cast<std::size_t>(n), -1);
    FindPrimeFrom(set, from, found, n, table.data());
    const std::vector<int32_t> window(table.begin() + found, table.end() - 1);
    ASSERT_EQ(window, expected) << "window from " << from;
    // -1 is what the entry held before: no Integer lies past the largest.
    EXPECT_EQ(table.back(), next) << "window from " << from;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CachedFindPrimeOn, testing::ValuesIn(kernel_entries::Entries()),
                         kernel_entries::TestName);

}  // namespace
