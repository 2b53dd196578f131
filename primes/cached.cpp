// The prime-cache search of primes-cached: a candidate is divided by the primes already found,
// read where they stand in the prime table, up to its integer square root.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "primes/cached.h"
#include "primes/findprime.h"
#include "primes/kernels.h"

// The integer square root of candidate, at most 46,340; below 1 no divisor is tried. The
// double square root is correctly rounded, so for m * m it is m, and for m * m < c <
// (m + 1) * (m + 1) it stays below m + 1: the true root is at least 1 / (2 m + 2) below it,
// far more than half a unit in the last place of numbers below 2^16. Truncation therefore
// gives what floor gives, for every 32-bit candidate, without a call.
int32_t DivisorLimit(int32_t candidate) {
  if (candidate < 1) return 0;
  return static_cast<int32_t>(std::sqrt(static_cast<double>(candidate)));
}

namespace {

// Bit i of entry r is set when one of the primes divides r + i.
template <std::size_t kModulus, int32_t... kPrimes>
constexpr std::array<uint8_t, kModulus> ResidueMasks() {
  std::array<uint8_t, kModulus> masks{};
  for (int32_t r = 0; r < static_cast<int32_t>(kModulus); ++r)
    for (int32_t i = 0; i < 8; ++i)
      if ((((r + i) % kPrimes == 0) || ...))
        masks[static_cast<std::size_t>(r)] |= static_cast<uint8_t>(1u << i);
  return masks;
}

constexpr std::array<uint8_t, 210> kMasks210 = ResidueMasks<210, 2, 3, 5, 7>();
constexpr std::array<uint8_t, 143> kMasks143 = ResidueMasks<143, 11, 13>();
constexpr std::array<uint8_t, 323> kMasks323 = ResidueMasks<323, 17, 19>();

constexpr int32_t StepResidue(int32_t r, int32_t modulus) {
  return r + 8 < modulus ? r + 8 : r + 8 - modulus;
}

// CheckPrime and CheckPrime2, on the given kernels.
bool IsPrime(const DivideKernels& kernels, int32_t candidate) {
  return !kernels.range(candidate, 2, DivisorLimit(candidate));
}

// With so few primes known the table would not reach far enough; plain trial division up to
// the square root answers instead.
bool IsPrime2(const DivideKernels& kernels, int32_t candidate, const int32_t* table,
              int32_t known) {
  if (known <= 4) return IsPrime(kernels, candidate);
  return !TablePlain(candidate, table, 0, known, DivisorLimit(candidate));
}

// Four of any eight consecutive candidates are even, so at most four of a block survive the
// first eight primes: every mask of the residues modulo 210 marks four candidates or more.
constexpr bool MarksFourOrMore(const std::array<uint8_t, 210>& masks) {
  for (uint8_t mask : masks)
    if (std::popcount(mask) < 4) return false;
  return true;
}
static_assert(MarksFourOrMore(kMasks210));

// The survivors of a block of eight candidates, for each mask of them (bit i for candidate i)
// that the residues can leave, of four candidates or fewer: their offsets in increasing order,
// and how many there are. The search writes all four offsets of a row and counts only the first
// count of them, so that filling a batch takes no branch on which candidates survive; the
// offsets are 32-bit, as the candidates they are added to, so that a row is added and compared
// as one vector. A constant of the program, computed while compiling, in its read-only data: 256
// rows of 20 bytes.
constexpr int32_t kMostSurvivors = 4;

struct BlockSurvivors {
  int32_t offsets[kMostSurvivors];
  int32_t count;
};

constexpr std::array<BlockSurvivors, 256> SurvivorRows() {
  std::array<BlockSurvivors, 256> rows{};
  for (uint32_t mask = 0; mask < 256; ++mask) {
    if (std::popcount(mask) > kMostSurvivors) continue;  // never left by the residues
    BlockSurvivors& row = rows[mask];
    for (int32_t i = 0; i < 8; ++i)
      if (mask & (1u << i)) row.offsets[row.count++] = i;
  }
  return rows;
}

constexpr std::array<BlockSurvivors, 256> kSurvivorRows = SurvivorRows();

// A row's four places, in a vector register where the build has one, in four registers where
// it has not.
using FourLanes = int32_t __attribute__((vector_size(16)));
using FourUnsigned = uint32_t __attribute__((vector_size(16)));

// From here on the first eight primes are known and within every candidate's limit, and every
// candidate's walk goes on past them.
constexpr int32_t kBatchFrom = 19 * 19;

// A batch is at most this many blocks of eight candidates, and ends before its survivors could
// pass kWalkBatch.
constexpr int32_t kBatchBlocks = 512;

}  // namespace

int32_t CheckPrime(int32_t candidate) { return IsPrime(ChosenKernels(), candidate) ? 1 : 0; }

int32_t CheckPrime2(int32_t candidate, const int32_t* table, int32_t known) {
  return IsPrime2(ChosenKernels(), candidate, table, known) ? 1 : 0;
}

FirstEightResidues ResiduesOf(int32_t first) { return {first % 210, first % 143, first % 323}; }

uint32_t DivisibleByFirstEight(FirstEightResidues residues) {
  return kMasks210[static_cast<std::size_t>(residues.of210)] |
         kMasks143[static_cast<std::size_t>(residues.of143)] |
         kMasks323[static_cast<std::size_t>(residues.of323)];
}

FirstEightResidues StepEight(FirstEightResidues residues) {
  return {StepResidue(residues.of210, 210), StepResidue(residues.of143, 143),
          StepResidue(residues.of323, 323)};
}

// The search from candidate on, with found primes already in the table, as the search from 2
// leaves them when it reaches candidate (FindPrime is that search). Of them the walks read
// only those up to each candidate's limit, and the stepping of the limits the one after.
//
// From kBatchFrom on, eight consecutive candidates are tried against the first eight primes at
// once, by residues, and the survivors of a batch of such blocks walk on from entry 8 together
// (DivideKernels::walk), each as far as the entries up to its limit. Every prime that any of
// them needs is known before the batch begins: the batch's first candidate, at least 361, is
// more than the square root of its last, at most 4095 further on. So each walk tries exactly the
// primes that the search one candidate at a time would try, and the survivors that pass are stored
// in increasing order, each at the next index, until the table holds n. No entry at or beyond the
// known count is read.
//
// Which candidates survive and which pass cannot be foreseen, so neither the filling of a batch
// nor the storing of its primes branches on them: a block writes all its four places and the
// batch grows by its survivors, and the set packs the batch's primes (DivideKernels::pack): by a
// vector compress where it has one, or each survivor written at the next place of the primes,
// which moves on only past a prime. What the search holds besides the table is a batch's arrays,
// on the stack, and the constant rows of survivors.
void FindPrimeFrom(const DivideKernels& kernels, int32_t candidate, int32_t found, int32_t n,
                   int32_t* table) {
  for (; found < n && candidate < kBatchFrom; ++candidate)
    if (IsPrime2(kernels, candidate, table, found)) table[found++] = candidate;
  // The first entry whose square is above the candidate: entries 8 to reach - 1 are walked.
  const auto square_of = [table, &found](int32_t i) {
    return found > i ? int64_t{table[i]} * table[i] : INT64_MAX;
  };
  int32_t reach = 8;
  int64_t reach_square = square_of(reach);
  // The square of the last entry walked, entry reach - 1, as a 32-bit unsigned number, which
  // the candidates are compared with: a candidate is below 2^31, and a square beyond 2^32 - 1,
  // or not yet known, is above every candidate as 2^32 - 1 is.
  const auto compared = [](int64_t square) {
    return static_cast<uint32_t>(std::min<int64_t>(square, UINT32_MAX));
  };
  uint32_t last_square = compared(square_of(reach - 1));
  FirstEightResidues residues = ResiduesOf(candidate);
  while (found < n && candidate <= INT32_MAX - 8) {
    int32_t survivors[kWalkBatch];
    int32_t counts[kWalkBatch];
    int32_t m = 0;
    const auto last_block = static_cast<int32_t>(
        std::min<int64_t>(int64_t{candidate} + 8 * (kBatchBlocks - 1), INT32_MAX - 8));
    for (; candidate <= last_block && m <= kWalkBatch - kMostSurvivors;
         candidate += 8, residues = StepEight(residues)) {
      // The reach of the block's last candidate. The prime the stepping reads is known: the one
      // after the last that a batch needs is below twice that one, and so below the batch's
      // first candidate, or within the primes a search that starts far up is given (cached.h).
      // The test of found keeps a table that holds fewer from being read past its known count.
      while (candidate + 7 >= reach_square) {
        last_square = compared(reach_square);
        reach_square = square_of(++reach);
      }
      // The four places of the block, added and compared as one vector. A candidate below the
      // square of the last entry walked stops one entry short (its lane of the comparison is -1);
      // the squares of the odd primes lie more than eight apart, so by no more than one.
      const BlockSurvivors& row = kSurvivorRows[~DivisibleByFirstEight(residues) & 0xffu];
      FourLanes offsets;
      std::memcpy(&offsets, row.offsets, sizeof offsets);
      const FourLanes places = candidate + offsets;
      const FourLanes walked =
          (reach - 8) + (__builtin_convertvector(places, FourUnsigned) < last_square);
      std::memcpy(survivors + m, &places, sizeof places);
      std::memcpy(counts + m, &walked, sizeof walked);
      m += row.count;
    }
    bool divisible[kWalkBatch];
    kernels.walk(table + 8, survivors, counts, m, divisible);
    // The batch's primes, packed in order at the front of its survivors by the set, then
    // stored: as many as the table's n entries leave room for, each entry written once.
    const int32_t primes = kernels.pack(survivors, divisible, m);
    const int32_t stored = std::min(primes, n - found);
    std::copy_n(survivors, stored, table + found);
    found += stored;
  }
  for (; found < n; ++candidate) {
    if (IsPrime2(kernels, candidate, table, found)) table[found++] = candidate;
    if (candidate == INT32_MAX) return;  // no Integer lies beyond the last prime
  }
}

void FindPrimeWith(const DivideKernels& kernels, int32_t n, int32_t* table) {
  FindPrimeFrom(kernels, 2, 0, n, table);
}

void FindPrime(int32_t n, int32_t* table) { FindPrimeWith(ChosenKernels(), n, table); }
