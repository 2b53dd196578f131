#include "charstats/count.h"

#include <cerrno>
#include <cstddef>
#include <memory>

namespace {

// Large enough that the cost of a read call vanishes beside the counting, small enough that a
// block stays in the second-level cache from the read that fills it to the count that uses it.
constexpr std::size_t kBlockSize = 256 * 1024;

// Consecutive bytes are counted into different sub-tables, so that a run of one byte (a file
// of zeros, a line of blanks) does not make every increment wait for the one before it.
constexpr std::size_t kSubTables = 4;

// Rows are one cache line longer than the 256 counters they need. Rows of 2 KiB would put the
// sub-tables, and the rows of the pair table, at the same few offsets within every page: the
// counters in use at the same time would compete for the same sets of the cache and look to the
// processor like the ones it has just written. On a run of one byte that costs a third.
constexpr std::size_t kRowLength = 256 + 8;

struct ByteTally {
  uint64_t sub[kSubTables][kRowLength];
};

void TallyBytes(ByteTally& tally, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + kSubTables <= n; i += kSubTables)
    for (std::size_t k = 0; k < kSubTables; ++k) ++tally.sub[k][p[i + k]];
  for (; i < n; ++i) ++tally.sub[0][p[i]];
}

// A row for each previous character 0 to 127 and one more, kNone, for the start of the input
// where there is none yet. A row has a column for every byte, so a byte of 128 to 255 needs no
// test before it is counted: it lands in a column that is never reported, and only the
// previous character has to stay as it was.
constexpr unsigned kNone = 128;
constexpr std::size_t kTallyRows = kNone + 1;

struct PairTally {
  // The extra line at the end of each sub-table keeps the next one off the same cache sets.
  uint64_t sub[kSubTables][kTallyRows * kRowLength + 8];
  unsigned previous = kNone;
};

void TallyPairs(PairTally& tally, const unsigned char* p, std::size_t n) {
  // 32-bit index arithmetic lets the compiler keep previous * kRowLength from one change of
  // the previous character to the next instead of working it out for every byte.
  constexpr unsigned row = kRowLength;
  unsigned previous = tally.previous;
  std::size_t i = 0;
  for (; i + kSubTables <= n; i += kSubTables) {
    for (std::size_t k = 0; k < kSubTables; ++k) {
      const unsigned c = p[i + k];
      ++tally.sub[k][previous * row + c];
      previous = c < 128 ? c : previous;
    }
  }
  for (; i < n; ++i) {
    const unsigned c = p[i];
    ++tally.sub[0][previous * row + c];
    previous = c < 128 ? c : previous;
  }
  tally.previous = previous;
}

// Reads the whole input block by block and hands each block to step. Returns 0, or the errno
// of the read that failed.
template <typename Tally>
int ReadAll(std::FILE* in, Tally& tally, void (*step)(Tally&, const unsigned char*, std::size_t)) {
  const auto block = std::make_unique<unsigned char[]>(kBlockSize);
  for (;;) {
    errno = 0;
    const std::size_t n = std::fread(block.get(), 1, kBlockSize, in);
    const int err = errno;
    step(tally, block.get(), n);
    if (n == kBlockSize) continue;
    if (!std::ferror(in)) return 0;
    return err != 0 ? err : EIO;
  }
}

}  // namespace

int CountBytes(std::FILE* in, ByteCounts& counts) {
  const auto tally = std::make_unique<ByteTally>();
  const int err = ReadAll(in, *tally, TallyBytes);
  for (std::size_t code = 0; code < 256; ++code) {
    counts[code] = 0;
    for (const auto& sub : tally->sub) counts[code] += sub[code];
  }
  return err;
}

int CountPairs(std::FILE* in, PairCounts& counts) {
  const auto tally = std::make_unique<PairTally>();
  const int err = ReadAll(in, *tally, TallyPairs);
  counts.fill(0);
  for (std::size_t first = 0; first < 128; ++first) {
    for (std::size_t second = 0; second < 128; ++second) {
      uint64_t& count = counts[first * 256 + second];
      for (const auto& sub : tally->sub) count += sub[first * kRowLength + second];
    }
  }
  return err;
}
