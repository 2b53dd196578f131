// The divisibility kernels: every set this processor runs against the remainder loops, and
// each reciprocal kernel at the edges of the argument for its exactness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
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
// the largest Integers.
std::vector<Range> RangeCases() {
  std::vector<Range> cases;
  for (int32_t c = 3; c < 2000; ++c) {
    cases.push_back({c, 2, c - 1});
    if (IntegerRoot(c) >= 2) cases.push_back({c, 2, IntegerRoot(c)});
  }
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

// The programs take the first set of the table that this processor can run; the plain set,
// which every processor runs, comes last.
TEST(DivideKernels, TheFirstUsableSetIsChosen) {
  const std::vector<const DivideKernels*> usable = UsableKernels();
  ASSERT_FALSE(usable.empty());
  EXPECT_EQ(usable.front(), &ChosenKernels());
  EXPECT_EQ(usable.back(), &kPlainKernels);
}

// Names in the log which sets ran natively and which emulated, and fails for a set that ran
// neither way.
TEST(DivideKernels, EverySetRunsNativelyOrEmulated) {
  testing_support::ReportEntries("divisibility kernels", kernel_entries::Runs());
  for (const kernel_entries::Entry& entry : kernel_entries::Entries())
    EXPECT_NE(entry.how, kernel_entries::How::kUntested) << entry.set->name;
}

using KernelSet = kernel_entries::PerSet;

TEST_P(KernelSet, AgreesWithTheRemainderLoopOnRanges) {
  for (const Range& r : RangeCases())
    ASSERT_EQ(Set().range(r.c, r.lo, r.hi), RangePlain(r.c, r.lo, r.hi))
        << r.c << " " << r.lo << ".." << r.hi;
}

// Tables of exactly the known count, so that the address sanitizer sees any read past it,
// and limits of every kind: the integer square root, none reached, all reached.
TEST_P(KernelSet, WalksTheTableAsTheRemainderLoopDoes) {
  const std::vector<int32_t> primes = PrimesBelow(46400);
  std::vector<int32_t> candidates;
  for (int32_t c = 0; c < 3000; ++c) candidates.push_back(c);
  for (int32_t c = kTwo24 - 100; c <= kTwo24 + 40; ++c) candidates.push_back(c);
  for (int32_t c = INT32_MAX - 200; c < INT32_MAX; ++c) candidates.push_back(c);
  for (int32_t c :
       {INT32_MAX, 4093 * 4093, 4099 * 4099, 46337 * 46337, 46337 * 46327, 2147395600, -7})
    candidates.push_back(c);
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i)
    candidates.push_back(std::uniform_int_distribution<int32_t>(kTwo24, INT32_MAX)(rng));

  std::vector<std::vector<int32_t>> tables;
  for (std::size_t known = 0; known <= 40; ++known)
    tables.emplace_back(primes.begin(), primes.begin() + static_cast<std::ptrdiff_t>(known));
  tables.push_back(primes);
  // Entries far above any divisor limit, for the walks with no limit, and their multiples; the
  // primes among them on both sides of 2^20, where the vector walks above 2^24 hand over to
  // the remainder loop, times the prime 2039, which no smaller entry divides.
  std::vector<int32_t> large(primes.begin(), primes.begin() + 10);
  for (int32_t e = (1 << 20) - 40; e < (1 << 20) + 40; e += 3) {
    large.push_back(e);
    candidates.push_back(e * 2047);
    candidates.push_back(e * 2039 + 1);
  }
  tables.push_back(large);
  std::vector<int32_t> large_primes(primes.begin(), primes.begin() + 10);
  for (int32_t p : reference::PrimesBetween((1 << 20) - 400, (1 << 20) + 400)) {
    large_primes.push_back(p);
    for (int32_t d : {-1, 0, 1}) candidates.push_back(p * 2039 + d);
  }
  tables.push_back(large_primes);
  for (const std::vector<int32_t>& table : tables) {
    const auto count = static_cast<int32_t>(table.size());
    for (int32_t c : candidates)
      for (int32_t limit : {IntegerRoot(std::max(c, 0)), 1, INT32_MAX})
        ASSERT_EQ(Set().table(c, table.data(), count, limit),
                  TablePlain(c, table.data(), 0, count, limit))
            << c << " known " << count << " limit " << limit;
  }
}

TEST_P(KernelSet, TriesTheFirstEightAsTheRemainderLoopDoes) {
  std::vector<std::vector<int32_t>> tables = {
      {2, 3, 5, 7, 11, 13, 17, 19},
      {4, 6, 9, 10, 12, 15, 16, 25},
      {2, 2, 2, 2, 2, 2, 2, 2},
      {46307, 46309, 46327, 46337, 46349, 46351, 46381, 46399},
      {INT32_MAX - 7, INT32_MAX - 6, INT32_MAX - 5, INT32_MAX - 4, INT32_MAX - 3, INT32_MAX - 2,
       INT32_MAX - 1, INT32_MAX},
  };
  std::mt19937 rng(8);
  for (int i = 0; i < 20; ++i) {
    std::vector<int32_t> table(8);
    for (int32_t& e : table)
      e = std::uniform_int_distribution<int32_t>(2, i % 2 ? 100 : INT32_MAX)(rng);
    tables.push_back(table);
  }
  std::vector<int32_t> firsts = {
      0, 1, 2, 361, 1000, 46337 * 46337 - 3, INT32_MAX - 8, INT32_MAX - 7};
  for (int32_t f = kTwo24 - 80; f <= kTwo24 + 8; ++f) firsts.push_back(f);
  for (int i = 0; i < 5000; ++i)
    firsts.push_back(std::uniform_int_distribution<int32_t>(0, INT32_MAX - 7)(rng));
  for (const std::vector<int32_t>& table : tables)
    for (int32_t first : firsts)
      ASSERT_EQ(Set().first_eight(first, table.data()), FirstEightPlain(first, table.data()))
          << first << " entries from " << table[0];
}

// The smallest divisor of c from 2 on, c itself for a prime; 0 below 2.
int32_t SmallestFactor(int32_t c) {
  if (c < 2) return 0;
  for (int32_t d = 2; d <= IntegerRoot(c); ++d)
    if (c % d == 0) return d;
  return c;
}

// Tables of every length up to 240 entries, the primes from 2: the 16-entry groups of the
// AVX-512 walk, the runs of three groups in which it mixes its tests (from entry 112 on above
// 2^24, where the primes pass 512), and the group that straddles the count, at every length;
// with candidates on both sides of 2^24 and up to the largest Integer, and limits of every
// kind, among them the candidate's smallest factor and the number below it.
TEST_P(KernelSet, WalksTablesOfEveryLengthAsTheRemainderLoopDoes) {
  const std::vector<int32_t> primes = PrimesBelow(1600);
  ASSERT_GE(primes.size(), 240u);
  std::vector<int32_t> candidates = {0, 1, 2, 1511 * 1511, 1523 * 1531, 1597 * 1597 - 2};
  for (int32_t c = kTwo24 - 20; c <= kTwo24 + 20; ++c) candidates.push_back(c);
  for (int32_t c = INT32_MAX - 20; c < INT32_MAX; ++c) candidates.push_back(c);
  candidates.push_back(INT32_MAX);
  std::mt19937 rng(11);
  for (int i = 0; i < 150; ++i) {
    const int32_t p = primes[std::uniform_int_distribution<std::size_t>(60, 239)(rng)];
    // Multiples of an entry far along the table, below and above 2^24, and their neighbours;
    // and products of two such entries, whose walks end true only if they reach the smaller.
    const int32_t k = std::uniform_int_distribution<int32_t>(600, INT32_MAX / p)(rng);
    candidates.push_back(k * p);
    candidates.push_back(k * p - 1);
    candidates.push_back(p * primes[std::uniform_int_distribution<std::size_t>(60, 239)(rng)]);
    candidates.push_back(p * 1048573);
    candidates.push_back(std::uniform_int_distribution<int32_t>(0, INT32_MAX)(rng));
  }
  std::vector<int32_t> factors;
  for (int32_t c : candidates) factors.push_back(SmallestFactor(c));
  for (std::size_t known = 0; known <= 240; ++known) {
    const std::vector<int32_t> table(primes.begin(),
                                     primes.begin() + static_cast<std::ptrdiff_t>(known));
    const auto count = static_cast<int32_t>(known);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const int32_t c = candidates[k];
      for (int32_t limit : {IntegerRoot(c), INT32_MAX, 1000, 600, factors[k] - 1, factors[k]})
        ASSERT_EQ(Set().table(c, table.data(), count, limit),
                  TablePlain(c, table.data(), 0, count, limit))
            << c << " known " << count << " limit " << limit;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelSet, testing::ValuesIn(kernel_entries::Entries()),
                         kernel_entries::TestName);

#if SMALLTOOLS_X86

// Whether the table holds this set and this processor can run it: the sets whose pieces the
// tests below try one by one.
bool Usable(const DivideKernels& set) {
  const std::vector<const DivideKernels*> usable = UsableKernels();
  return std::find(usable.begin(), usable.end(), &set) != usable.end();
}

// c = 1024 d is where the reciprocal's error comes nearest to the half that would break the
// test: every divisor there, with every smaller quotient for the smallest and largest of them.
TEST(ReciprocalRange, FindsEveryDivisorAtTheLargestQuotient) {
  if (!Usable(kAvx2Kernels)) GTEST_SKIP() << "no AVX2";
  for (int32_t d = 2; int64_t{kReciprocalQuotient} * d < kSingleExact; ++d) {
    const int32_t c = kReciprocalQuotient * d;
    ASSERT_TRUE(ReciprocalRange(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(ReciprocalRange(c - 1, d, d)) << c - 1 << " / " << d;
  }
  for (int32_t d : {2, 3, 5, 7, 64, 100, 1023, 1024, 1025, 16000, 16382, 16383})
    for (int32_t k = 2; k <= kReciprocalQuotient && int64_t{k} * d < kSingleExact; ++k) {
      ASSERT_TRUE(ReciprocalRange(k * d, d, d)) << k * d << " / " << d;
      ASSERT_FALSE(ReciprocalRange(k * d + 1, d, d)) << k * d + 1 << " / " << d;
    }
}

// Up to the largest candidate the reciprocal test takes: each divisor's last multiple below
// kSingleExact, and the number before it.
TEST(ReciprocalRange, FindsEveryDivisorOfTheLargestCandidates) {
  if (!Usable(kAvx2Kernels)) GTEST_SKIP() << "no AVX2";
  for (int32_t d = kSingleExact / kReciprocalQuotient; d < kSingleExact / 2; ++d) {
    const int32_t c = (kSingleExact - 1) / d * d;
    ASSERT_TRUE(ReciprocalRange(c, d, d)) << c << " / " << d;
    ASSERT_FALSE(ReciprocalRange(c - 1, d, d)) << c - 1 << " / " << d;
  }
}

// Ranges of every length from 1 to 100, so that the masked last round ends at every lane.
TEST(ReciprocalRange, AgreesWithTheRemainderLoopOnRangesOfEveryLength) {
  if (!Usable(kAvx2Kernels)) GTEST_SKIP() << "no AVX2";
  for (int32_t c :
       {2048, 1048573, 1048575, 1021 * 1031, 9699690, kSingleExact - 1, kSingleExact - 3}) {
    const int32_t first = (c + kReciprocalQuotient - 1) / kReciprocalQuotient;
    for (int32_t lo : {first, first + 1, first + 7, c - 101})
      for (int32_t hi = std::max(lo, 2); hi < std::min(c, lo + 100); ++hi)
        ASSERT_EQ(ReciprocalRange(c, lo, hi), RangePlain(c, lo, hi))
            << c << " " << lo << ".." << hi;
  }
}

// Every entry a walk can meet, against its last multiples below 2^31, where the quotient in
// single precision is least precise, and its first multiple from kSingleExact on; then the
// largest entries the group takes.
TEST(RemainderGroupHits, FindsEveryEntryThatDividesUpToTheLargestInteger) {
  if (!Usable(kAvx2Kernels)) GTEST_SKIP() << "no AVX2";
  std::vector<int32_t> starts;
  for (int32_t e = 2; e <= 46341; ++e) starts.push_back(e);
  for (int32_t e = kRemainderEntry - 7 - 300; e <= kRemainderEntry - 7; ++e) starts.push_back(e);
  std::vector<int32_t> entries(8);
  for (int32_t e : starts) {
    for (int32_t i = 0; i < 8; ++i) entries[static_cast<std::size_t>(i)] = e + i;
    const int32_t last = INT32_MAX / e * e;
    for (int32_t c : {last, last - e, last - 1, INT32_MAX, (kSingleExact + e - 1) / e * e, 0, e})
      ASSERT_EQ(RemainderGroupHits(c, entries.data()),
                reference::DividingEntries(c, entries.data()))
          << c << " entries from " << e;
  }
}

TEST(RemainderGroupHits, AgreesWithTheRemainderLoopOnRandomMultiples) {
  if (!Usable(kAvx2Kernels)) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(9);
  std::vector<int32_t> entries(8);
  for (int n = 0; n < 300000; ++n) {
    const int32_t top = n % 2 ? 46341 : kRemainderEntry;
    for (int32_t& e : entries) e = std::uniform_int_distribution<int32_t>(2, top)(rng);
    const int32_t e = entries[static_cast<std::size_t>(n % 8)];
    const int32_t k = std::uniform_int_distribution<int32_t>(0, INT32_MAX / e)(rng);
    const int32_t c = k * e - (n / 8 % 2);
    if (c < 0) continue;
    ASSERT_EQ(RemainderGroupHits(c, entries.data()), reference::DividingEntries(c, entries.data()))
        << c;
  }
}

#endif

// The sixteen bits of a group of sixteen entries, from the remainder loop.
uint32_t DividingSixteen(int32_t c, const int32_t* entries) {
  return reference::DividingEntries(c, entries) | reference::DividingEntries(c, entries + 8) << 8;
}

// The AVX-512 set's pieces, natively where this processor has AVX-512, and in both emulated
// builds everywhere.
class Avx512Pieces : public testing::TestWithParam<const avx512_emulated::Avx512Set*> {
 protected:
  const avx512_emulated::Avx512Set& Pieces() const { return *GetParam(); }
};
using ReciprocalRange512 = Avx512Pieces;
using GroupHits512 = Avx512Pieces;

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

// The three group tests of the AVX-512 walk, each from the smallest entry its argument allows:
// sixteen consecutive entries from each start, against their largest multiples below 2^31,
// where the quotient in single precision is least precise, the numbers beside them, and the
// first multiple from kSingleExact on; then the largest entries the groups take.
TEST_P(GroupHits512, FindEveryEntryThatDividesUpToTheLargestInteger) {
  struct GroupTest {
    const char* name;
    uint32_t (*hits)(int32_t c, const int32_t* entries);
    int32_t smallest;
  };
  for (const GroupTest& test :
       {GroupTest{"remainder", Pieces().remainder_hits, 2},
        GroupTest{"nearest", Pieces().nearest_hits, kNearestEntry},
        GroupTest{"reciprocal", Pieces().reciprocal_hits, kReciprocalEntry}}) {
    std::vector<int32_t> starts;
    for (int32_t e = test.smallest; e <= 46341; ++e) starts.push_back(e);
    for (int32_t e = kRemainderEntry - 15 - 300; e <= kRemainderEntry - 15; ++e)
      starts.push_back(e);
    std::vector<int32_t> entries(16);
    for (int32_t e : starts) {
      for (int32_t i = 0; i < 16; ++i) entries[static_cast<std::size_t>(i)] = e + i;
      const int32_t last = INT32_MAX / e * e;
      for (int32_t c : {last, last - e, last - 1, last + 1, INT32_MAX,
                        (kSingleExact + e - 1) / e * e, 0, e, e + 1}) {
        if (c < 0) continue;
        ASSERT_EQ(test.hits(c, entries.data()), DividingSixteen(c, entries.data()))
            << test.name << ": " << c << " entries from " << e;
      }
    }
  }
}

TEST_P(GroupHits512, AgreeWithTheRemainderLoopOnRandomMultiples) {
  std::mt19937 rng(12);
  std::vector<int32_t> entries(16);
  for (int n = 0; n < 300000; ++n) {
    const int32_t top = n % 2 ? 46341 : kRemainderEntry;
    const int32_t bottom = n % 3 == 0 ? 2 : n % 3 == 1 ? kReciprocalEntry : kNearestEntry;
    for (int32_t& e : entries) e = std::uniform_int_distribution<int32_t>(bottom, top)(rng);
    const int32_t e = entries[static_cast<std::size_t>(n % 16)];
    const int32_t k = std::uniform_int_distribution<int32_t>(0, INT32_MAX / e)(rng);
    const int32_t c = k * e - (n / 16 % 2);
    if (c < 0) continue;
    const uint32_t expected = DividingSixteen(c, entries.data());
    ASSERT_EQ(Pieces().remainder_hits(c, entries.data()), expected) << c;
    if (bottom >= kReciprocalEntry) {
      ASSERT_EQ(Pieces().reciprocal_hits(c, entries.data()), expected) << c;
    }
    if (bottom >= kNearestEntry) {
      ASSERT_EQ(Pieces().nearest_hits(c, entries.data()), expected) << c;
    }
  }
}

std::string PieceSetName(const testing::TestParamInfo<const avx512_emulated::Avx512Set*>& info) {
  std::string name = info.param->kernels->name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReciprocalRange512,
                         testing::ValuesIn(avx512_emulated::RunnableSets()), PieceSetName);
INSTANTIATE_TEST_SUITE_P(Kernels, GroupHits512, testing::ValuesIn(avx512_emulated::RunnableSets()),
                         PieceSetName);

}  // namespace
