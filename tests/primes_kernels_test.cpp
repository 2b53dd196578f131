// The divisibility kernels: every set against the remainder loops, the trial tests and the cache
// walk, and each reciprocal kernel at the edges of the argument for its exactness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "reference/primes.h"
#include "tests/kernel_entries.h"

namespace {

using reference::IntegerRoot;
using reference::PrimesBelow;

constexpr int32_t kTwo24 = 1 << 24;

struct Range {
  int32_t c, lo, hi;
};

// The ranges both searches ask about, and short ranges at every place where a kernel changes
// method: c / 1024 and c / 4096, where the reciprocals of the AVX2 and the AVX-512 sets take
// over from division in the trial search; the end of single precision's exact range near 2^24;
// the largest Integers. The trial search's ranges run on to 3 * 4096, so that the smallest
// divisors meet the split at every candidate: a divisor below c / 1024 (c / 4096) left to the
// reciprocals gives a quotient past what their error allows, and with a reciprocal near its
// bound, such as 2734 = 2 * 1367 tried by 2 at a quotient of 1367, misses its multiple.
std::vector<Range> RangeCases() {
  std::vector<Range> cases;
  for (int32_t c = 3; c < 2000; ++c) {
    cases.push_back({c, 2, c - 1});
    if (IntegerRoot(c) >= 2) cases.push_back({c, 2, IntegerRoot(c)});
  }
  for (int32_t c = 2000; c <= 3 * 4096; ++c) cases.push_back({c, 2, IntegerRoot(c)});
  for (int32_t p : {1009, 1013, 1019, 1021, 1031, 1033})
    for (int32_t q : {1009, 1013, 1019, 1021, 1031, 1033, 16381})
      cases.push_back({p * q, 2, p * q - 1});
  for (int32_t c : {1048573, 1048575, 1050625}) cases.push_back({c, 2, c - 1});
  const auto near = [&cases](int32_t c) {
    cases.push_back({c, 2, 200});
    for (int32_t split : {c / 1024, c / 4096})
      cases.push_back({c, std::max(2, split - 50), split + 150});
    cases.push_back({c, IntegerRoot(c) - 40, IntegerRoot(c)});
    cases.push_back({c, c - 100, c - 1});
  };
  for (int32_t c = kTwo24 - 100; c <= kTwo24 + 40; ++c) near(c);
  for (int32_t c = INT32_MAX - 100; c < INT32_MAX; ++c) near(c);
  near(INT32_MAX);
  std::mt19937 rng(2026);
  for (int i = 0; i < 3000; ++i) {
    const auto c = static_cast<int32_t>(std::uniform_int_distribution<int32_t>(3, INT32_MAX)(rng));
    const int32_t lo = std::uniform_int_distribution<int32_t>(2, c - 1)(rng);
    const int32_t hi = std::min(c - 1, lo + std::uniform_int_distribution<int32_t>(0, 300)(rng));
    cases.push_back({c, lo, hi});
  }
  return cases;
}

// The table of kernel sets holds the contract of every table of fast paths.
TEST(DivideKernels, HoldTheContractOfATable) {
  table_contract::Check(kernel_entries::KernelTable());
  EXPECT_EQ(UsableKernels().back(), &kPlainKernels);
}

using KernelSet = kernel_entries::PerSet;

TEST_P(KernelSet, AgreesWithTheRemainderLoopOnRanges) {
  for (const Range& r : RangeCases())
    ASSERT_EQ(Set().range(r.c, r.lo, r.hi), RangePlain(r.c, r.lo, r.hi))
        << r.c << " " << r.lo << ".." << r.hi;
}

// One walk, held to the remainder loop candidate by candidate: from a table of exactly the
// largest count, so that the address sanitizer sees any read past it, and again with entries of
// 1 after it, which divide every candidate, so that a read past it shows in any build. The
// answers start out the opposite of the remainder loop's, so that every one must be written.
void ExpectWalk(const DivideKernels& set, const std::vector<int32_t>& entries,
                const std::vector<int32_t>& candidates, const std::vector<int32_t>& counts) {
  int32_t longest = 0;
  for (int32_t count : counts) longest = std::max(longest, count);
  std::vector<int32_t> table(entries.begin(), entries.begin() + longest);
  bool plain[kWalkBatch];
  for (std::size_t j = 0; j < candidates.size(); ++j)
    plain[j] = TablePlain(candidates[j], table.data(), 0, counts[j], INT32_MAX);
  for (const char* past : {"nothing", "entries of 1"}) {
    bool ours[kWalkBatch];
    for (std::size_t j = 0; j < candidates.size(); ++j) ours[j] = !plain[j];
    set.walk(table.data(), candidates.data(), counts.data(),
             static_cast<int32_t>(candidates.size()), ours);
    for (std::size_t j = 0; j < candidates.size(); ++j)
      ASSERT_EQ(ours[j], plain[j]) << candidates[j] << " against " << counts[j] << " entries from "
                                   << entries[0] << ", past them " << past;
    table.resize(table.size() + 64, 1);
  }
}

// The smallest k that a number which d does not divide can give, c d^-1 modulo 2^32 at least
// 2^32 / d, comes from the least c with c + (2^32 mod d) a multiple of d: the top of the window
// that a walk's limit must keep below, where the largest multiples below 2^31 try its bottom.
int32_t LeastNonMultipleImage(int32_t d) {
  const auto wide = static_cast<uint64_t>(d);
  return static_cast<int32_t>((wide - (uint64_t{1} << 32) % wide) % wide);
}

// The odd primes up to 46,341, which are all that the search's walks meet.
std::vector<int32_t> OddPrimes() {
  std::vector<int32_t> primes = PrimesBelow(46342);
  primes.erase(primes.begin());
  return primes;
}

// Every odd prime up to 46,341 as a divisor, at every lane of the groups and of the rounds of
// four groups: the tables are windows of the primes that end at it, of every length up to 97.
// Against its largest multiples below 2^31, the numbers beside them, its first multiples, and
// the numbers whose image lies just above the limit's window; each walk a batch of them, with
// counts that end at it and one short of it.
TEST_P(KernelSet, WalkFindsEveryPrimeUpTo46341AsADivisor) {
  const std::vector<int32_t> primes = OddPrimes();
  for (std::size_t k = 0; k < primes.size(); ++k) {
    const int32_t p = primes[k];
    const auto length = static_cast<int32_t>(std::min<std::size_t>(k % 97 + 1, k + 1));
    const std::vector<int32_t> window(primes.begin() + static_cast<std::ptrdiff_t>(k) - length + 1,
                                      primes.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    const int32_t last = INT32_MAX / p * p;
    std::vector<int32_t> candidates;
    std::vector<int32_t> counts;
    const int32_t least = LeastNonMultipleImage(p);
    for (int32_t c : {last, last - p, last - 1, last + 1, last - 2, p, 3 * p, p * p, 0, 1, least,
                      least + p, least + 2 * p}) {
      if (c < 0) continue;
      for (int32_t count : {length, length - 1}) {
        candidates.push_back(c);
        counts.push_back(count);
      }
    }
    ExpectWalk(Set(), window, candidates, counts);
  }
}

// The candidates near 2^31 and near 2^24 against every odd prime up to 46,341, the walk the
// largest candidates make, and odd composite entries and the largest entries a walk takes,
// against their multiples.
TEST_P(KernelSet, WalkAgreesWithTheRemainderLoopUpToTheLargestInteger) {
  const std::vector<int32_t> primes = OddPrimes();
  const auto all = static_cast<int32_t>(primes.size());
  for (int32_t from : {INT32_MAX - 4 * kWalkBatch + 1, (1 << 24) - 130}) {
    for (int32_t round = 0; round < 4; ++round) {
      std::vector<int32_t> candidates;
      for (int32_t j = 0; j < kWalkBatch; ++j) candidates.push_back(from + round * kWalkBatch + j);
      ExpectWalk(Set(), primes, candidates, std::vector<int32_t>(kWalkBatch, all));
    }
  }
  std::vector<int32_t> odd;
  for (int32_t e = 3; e < 400; e += 2) odd.push_back(e);
  for (int32_t e = kWalkEntry - 2 * 200; e <= kWalkEntry; e += 2) odd.push_back(e);
  std::vector<int32_t> candidates;
  for (int32_t e : {9, 15, 25, 27, 243, 399, kWalkEntry, kWalkEntry - 2, kWalkEntry - 400}) {
    for (int32_t k : {1, 2, 127, INT32_MAX / e})
      for (int32_t d : {0, 1, -1})
        if (int64_t{e} * k + d >= 0 && int64_t{e} * k + d <= INT32_MAX)
          candidates.push_back(e * k + d);
    candidates.push_back(LeastNonMultipleImage(e));
    candidates.push_back(LeastNonMultipleImage(e) + e);
  }
  candidates.resize(std::min<std::size_t>(candidates.size(), kWalkBatch));
  const auto count = static_cast<int32_t>(odd.size());
  ExpectWalk(Set(), odd, candidates,
             std::vector<int32_t>(candidates.size(), static_cast<int32_t>(count)));
}

// Batches of every size up to kWalkBatch, with counts of every
// kind in one batch: none, below zero, ending in every lane of a group, and far apart; the
// candidates from 0 and 1 on, random ones and products of two primes, whose walks end true only
// if they reach the smaller.
TEST_P(KernelSet, WalksBatchesOfEverySizeAndCountAsTheRemainderLoopDoes) {
  const std::vector<int32_t> primes = OddPrimes();
  std::mt19937 rng(11);
  const auto pick = [&rng](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  for (int32_t m = 0; m <= kWalkBatch; ++m) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<int32_t> candidates;
      std::vector<int32_t> counts;
      const int32_t base = pick(0, 300);
      for (int32_t j = 0; j < m; ++j) {
        const int32_t p = primes[static_cast<std::size_t>(pick(0, 400))];
        const int32_t q = primes[static_cast<std::size_t>(pick(0, 4000))];
        const int32_t kind = pick(0, 3);
        candidates.push_back(kind == 0   ? j
                             : kind == 1 ? pick(0, INT32_MAX)
                             : kind == 2 ? p * q
                                         : p * q + pick(-2, 2));
        counts.push_back(trial == 0 ? base + j : trial == 1 ? base : pick(-3, 420));
      }
      ExpectWalk(Set(), primes, candidates, counts);
    }
  }
}

// The packing of a batch's primes, for batches of every size, with answers all true, all false,
// alternating and at random densities: the candidates whose answer is false, in order, at the
// front, as many as it says. Nothing past the batch is written, which guards show in any build,
// nor read from the answers, which end at the batch for the address sanitizer.
TEST_P(KernelSet, PacksTheCandidatesWithoutADivisorInOrderInBatchesOfEverySize) {
  std::mt19937 rng(17);
  constexpr int32_t kGuard = 24;
  for (int32_t m = 0; m <= kWalkBatch; ++m) {
    for (int pattern = 0; pattern < 6; ++pattern) {
      std::vector<int32_t> candidates(static_cast<std::size_t>(m + kGuard), -7);
      std::vector<bool> answers;
      std::vector<int32_t> expected;
      for (int32_t j = 0; j < m; ++j) {
        candidates[static_cast<std::size_t>(j)] = 1000 + 3 * j;
        const bool divisible = pattern == 0   ? true
                               : pattern == 1 ? false
                               : pattern == 2
                                   ? j % 2 == 1
                                   : std::bernoulli_distribution(0.25 * (pattern - 2))(rng);
        answers.push_back(divisible);
        if (!divisible) expected.push_back(1000 + 3 * j);
      }
      std::unique_ptr<bool[]> divisible(new bool[static_cast<std::size_t>(m)]);
      std::copy(answers.begin(), answers.end(), divisible.get());
      const int32_t primes = Set().pack(candidates.data(), divisible.get(), m);
      ASSERT_EQ(primes, static_cast<int32_t>(expected.size())) << m << " pattern " << pattern;
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), candidates.begin()))
          << m << " pattern " << pattern;
      ASSERT_TRUE(
          std::all_of(candidates.begin() + m, candidates.end(), [](int32_t v) { return v == -7; }))
          << m << " pattern " << pattern;
    }
  }
}

// A hit at every lane of the first three rounds of every set, of 64 entries or fewer: the
// candidates are the squares of the entries, whose one divisor in the table is their root, and
// they walk in one batch with primes above the table, which walk to the end. Each candidate must
// leave the walk at its hit and keep its answer over the rounds after it, and each that walks
// on must be tried against every entry; the batches hold them in rising, falling and shuffled
// order, so that the ones that walk on are packed anew from every place in the list.
TEST_P(KernelSet, WalkEndsEachCandidateAtItsHitInEveryLaneOfTheRounds) {
  const std::vector<int32_t> primes = OddPrimes();
  constexpr int32_t kEntries = 200;
  std::vector<int32_t> squares;
  for (int32_t e = 0; e < kEntries; ++e)
    squares.push_back(primes[static_cast<std::size_t>(e)] * primes[static_cast<std::size_t>(e)]);
  std::vector<int32_t> shuffled = squares;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  std::vector<int32_t> falling(squares.rbegin(), squares.rend());
  std::size_t above = primes.size() - 1;
  for (const std::vector<int32_t>* order : {&squares, &falling, &shuffled}) {
    for (std::size_t from = 0; from < order->size(); from += kWalkBatch / 2) {
      std::vector<int32_t> candidates;
      for (std::size_t j = from; j < std::min(order->size(), from + kWalkBatch / 2); ++j) {
        candidates.push_back((*order)[j]);
        candidates.push_back(primes[above--]);
      }
      ExpectWalk(Set(), primes, candidates,
                 std::vector<int32_t>(candidates.size(), static_cast<int32_t>(kEntries)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelSet, testing::ValuesIn(kernel_entries::Entries()),
                         kernel_entries::TestName);

// A test's name from the name of the set whose pieces it tries.
template <typename Pieces>
std::string PieceSetName(const testing::TestParamInfo<const Pieces*>& info) {
  return kernel_entries::SetTestName(*info.param->kernels);
}

// The AVX2 set's reciprocal test, natively where this processor has AVX2, and in both emulated
// builds everywhere.
class ReciprocalRange : public testing::TestWithParam<const avx2_emulated::Avx2Set*> {
 protected:
  bool Test(int32_t c, int32_t lo, int32_t hi) const {
    return GetParam()->reciprocal_range(c, lo, hi);
  }
};

// c = 1024 d is where the reciprocal's error comes nearest to the half that would break the
// test: every divisor there, with every smaller quotient for the smallest and largest of them.
TEST_P(ReciprocalRange, FindsEveryDivisorAtTheLargestQuotient) {
  for (int32_t d = 2; int64_t{kReciprocalQuotient} * d < kSingleExact; ++d) {
    const int32_t c = kReciprocalQuotient * d;
    ASSERT_TRUE(Test(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(Test(c - 1, d, d)) << c - 1 << " / " << d;
  }
  for (int32_t d : {2, 3, 5, 7, 64, 100, 1023, 1024, 1025, 16000, 16382, 16383})
    for (int32_t k = 2; k <= kReciprocalQuotient && int64_t{k} * d < kSingleExact; ++k) {
      ASSERT_TRUE(Test(k * d, d, d)) << k * d << " / " << d;
      ASSERT_FALSE(Test(k * d + 1, d, d)) << k * d + 1 << " / " << d;
    }
}

// Up to the largest candidate the reciprocal test takes: each divisor's last multiple below
// kSingleExact, and the number before it.
TEST_P(ReciprocalRange, FindsEveryDivisorOfTheLargestCandidates) {
  for (int32_t d = kSingleExact / kReciprocalQuotient; d < kSingleExact / 2; ++d) {
    const int32_t c = (kSingleExact - 1) / d * d;
    ASSERT_TRUE(Test(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(Test(c - 1, d, d)) << c - 1 << " / " << d;
  }
}

// Ranges of every length from 1 to 100, so that the masked last round ends at every lane.
TEST_P(ReciprocalRange, AgreesWithTheRemainderLoopOnRangesOfEveryLength) {
  for (int32_t c :
       {2048, 1048573, 1048575, 1021 * 1031, 9699690, kSingleExact - 1, kSingleExact - 3}) {
    const int32_t first = (c + kReciprocalQuotient - 1) / kReciprocalQuotient;
    for (int32_t lo : {first, first + 1, first + 7, c - 101})
      for (int32_t hi = std::max(lo, 2); hi < std::min(c, lo + 100); ++hi)
        ASSERT_EQ(Test(c, lo, hi), RangePlain(c, lo, hi)) << c << " " << lo << ".." << hi;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReciprocalRange, testing::ValuesIn(avx2_emulated::RunnableSets()),
                         PieceSetName<avx2_emulated::Avx2Set>);

// The AVX-512 set's pieces, natively where this processor has AVX-512, and in both emulated
// builds everywhere.
class Avx512Pieces : public testing::TestWithParam<const avx512_emulated::Avx512Set*> {
 protected:
  const avx512_emulated::Avx512Set& Pieces() const { return *GetParam(); }
};
using ReciprocalRange512 = Avx512Pieces;

// c = 4096 d, where the 14-bit reciprocal's error comes nearest to the half that would break the
// test: every divisor there, with every smaller quotient for a few divisors. Then quotients just
// below 4096 in every lane of the rounds of 64, the masked last rounds of 16 and the lanes that
// go by division: c = k d with k d <= 4096 lo for each divisor d of a range from lo, the range
// ending at d or running on past it.
TEST_P(ReciprocalRange512, FindsEveryDivisorAtTheLargestQuotient) {
  for (int32_t d = 2; int64_t{kReciprocal14Quotient} * d < kSingleExact; ++d) {
    const int32_t c = kReciprocal14Quotient * d;
    ASSERT_TRUE(Pieces().reciprocal_range(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(Pieces().reciprocal_range(c - 1, d, d)) << c - 1 << " / " << d;
  }
  for (int32_t d : {2, 3, 5, 7, 64, 100, 1023, 1024, 1025, 4095})
    for (int32_t k = 2; k <= kReciprocal14Quotient && int64_t{k} * d < kSingleExact; ++k) {
      ASSERT_TRUE(Pieces().reciprocal_range(k * d, d, d)) << k * d << " / " << d;
      ASSERT_FALSE(Pieces().reciprocal_range(k * d + 1, d, d)) << k * d + 1 << " / " << d;
    }
  for (int32_t lo : {1000, 2047, 3001, 4093})
    for (int32_t d = lo; d < lo + 128; ++d) {
      const int32_t c = kReciprocal14Quotient * lo / d * d;
      for (int32_t hi : {d, lo + 127}) {
        ASSERT_TRUE(Pieces().reciprocal_range(c, lo, hi)) << c << " " << lo << ".." << hi;
        ASSERT_EQ(Pieces().reciprocal_range(c - 1, lo, hi), RangePlain(c - 1, lo, hi))
            << c - 1 << " " << lo << ".." << hi;
      }
    }
}

// Up to the largest candidate the reciprocal test takes: each divisor's last multiple below
// kSingleExact, and the numbers on both sides of it.
TEST_P(ReciprocalRange512, FindsEveryDivisorOfTheLargestCandidates) {
  for (int32_t d = kSingleExact / kReciprocal14Quotient; d < kSingleExact / 2; ++d) {
    const int32_t c = (kSingleExact - 1) / d * d;
    ASSERT_TRUE(Pieces().reciprocal_range(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(Pieces().reciprocal_range(c - 1, d, d)) << c - 1 << " / " << d;
    if (c + 1 < kSingleExact) {
      ASSERT_FALSE(Pieces().reciprocal_range(c + 1, d, d)) << c + 1 << " / " << d;
    }
  }
}

// Ranges of every length from 1 to 200, so that the rounds of 64 and the masked last rounds of
// 16 end at every lane, for the reciprocal test and for the division below it.
TEST_P(ReciprocalRange512, AgreesWithTheRemainderLoopOnRangesOfEveryLength) {
  for (int32_t c : {8192, 1048573, 1048575, 1021 * 1031, 9699690, 2 * 3 * 5 * 7 * 11 * 13 * 17 * 19,
                    kSingleExact - 1, kSingleExact - 3}) {
    const int32_t first = (c + kReciprocal14Quotient - 1) / kReciprocal14Quotient;
    for (int32_t lo : {first, first + 1, first + 15, c - 201})
      for (int32_t hi = std::max(lo, 2); hi < std::min(c, lo + 200); ++hi) {
        ASSERT_EQ(Pieces().reciprocal_range(c, lo, hi), RangePlain(c, lo, hi))
            << c << " " << lo << ".." << hi;
        ASSERT_EQ(Pieces().divide_range(c, lo, hi), RangePlain(c, lo, hi))
            << c << " " << lo << ".." << hi;
      }
  }
  for (int32_t c : {4093 * 4099, 2 * 3 * 5 * 7 * 11 * 13 * 17, kSingleExact - 1})
    for (int32_t hi = 2; hi < 400; ++hi)
      ASSERT_EQ(Pieces().divide_range(c, 2, hi), RangePlain(c, 2, hi)) << c << " 2.." << hi;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReciprocalRange512,
                         testing::ValuesIn(avx512_emulated::RunnableSets()),
                         PieceSetName<avx512_emulated::Avx512Set>);

}  // namespace
