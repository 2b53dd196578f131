#include "charstats/count.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "charstats/tally.h"
#ifdef SMALLTOOLS_EMULATED_SETS
#include "charstats/ways_emulated.h"
#endif
#include "common/program.h"

namespace {

// Large enough that the cost of a read call vanishes beside the counting, small enough that a
// block stays in the second-level cache from the read that fills it to the count that uses it.
constexpr std::size_t kBlockSize = 256 * 1024;

struct FreeBlock {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeBlock>;

// The block starts on a page boundary: the system copies a read several times slower into a
// destination that starts a few bytes into a page, as the heap's blocks do.
Block NewBlock() {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t align = page > 0 ? static_cast<std::size_t>(page) : 4096;
  const std::size_t size = (kBlockSize + align - 1) / align * align;
  auto* const block = static_cast<unsigned char*>(std::aligned_alloc(align, size));
  if (!block) DieOutOfMemory();
  return Block(block);
}

// Reads the whole input block by block with fread, which takes a file, a pipe or a device
// alike, and hands each block to step. Returns 0, or the errno of the read that failed.
template <typename Step>
int ReadAll(std::FILE* in, unsigned char* block, Step step) {
  for (;;) {
    errno = 0;
    const std::size_t n = std::fread(block, 1, kBlockSize, in);
    const int err = errno;
    step(block, n);
    if (n == kBlockSize) continue;
    if (!std::ferror(in)) return 0;
    return err != 0 ? err : EIO;
  }
}

#if SMALLTOOLS_X86
constexpr PairWays kAvx2Ways = {"avx2", [] { return HasAvx2() && HasPopcnt(); }, DropHighBytesAvx2,
                                TallyMarkedAvx2, true};
#endif
constexpr PairWays kPlainWays = {"plain", AnyProcessor, DropHighBytes, nullptr, false};

// The ways, best first.
constexpr const PairWays* kTable[] = {
#ifdef SMALLTOOLS_EMULATED_SETS
    // Only in the variant of pairfreq that the tests run on the emulated twin.
    &pair_ways_emulated::kAvx2Ways,
#endif
#if SMALLTOOLS_X86
    &kAvx2Ways,
#endif
    &kPlainWays,
};

// Whether to mark the next block, after a block of n bytes in which high bytes were 128 or
// more and slow steps of 32 bytes held runs of them too long for the quick marking. The
// marking counts a pair for every byte and the drop only for the characters, but the drop
// takes a pass of its own. On text the two cost the same when about one byte in ten is high on
// a Zen 3 core, and one in seven on a Zen 5; so up to one in ten the marking is never the
// dearer where the runs are short, and the Zen 5 saves 2 to 10 percent with it between one in
// 16 and one in ten. A slow step costs what a few marked bytes save: with one byte in 20 high,
// the Zen 5 breaks even at about one step in eight slow. So the marking goes on while at most
// one byte in ten is high and one step in 16 is slow; a block that the drop took is judged by
// its high bytes alone.
bool MarkNext(std::size_t n, std::size_t high, std::size_t slow) {
  return high <= n / 10 && slow <= n / 32 / 16;
}

}  // namespace

const PairWays& ChosenPairWays() {
  static const PairWays& chosen = FirstUsable(kTable);
  return chosen;
}

std::vector<const PairWays*> UsablePairWays() { return UsableEntries(kTable); }

std::vector<const PairWays*> AllPairWays() { return AllEntries(kTable); }

int CountBytes(std::FILE* in, ByteCounts& counts) {
  counts.fill(0);
  const auto tally = std::make_unique<ByteTally>();
  const Block block = NewBlock();
  const int err =
      ReadAll(in, block.get(), [&](unsigned char* p, std::size_t n) { TallyBytes(*tally, p, n); });
  FlushBytes(*tally);
  counts = tally->total;
  return err;
}

int CountPairs(std::FILE* in, PairCounts& counts) {
  counts = {};
  const auto tally = std::make_unique<PairTally>();
  const Block block = NewBlock();
  const PairWays& ways = ChosenPairWays();
  bool mark = ways.mark != nullptr;  // text first: it is what pairfreq is for
  const int err = ReadAll(in, block.get(), [&](unsigned char* p, std::size_t n) {
    if (mark) {
      const Marked seen = ways.mark(*tally, p, n);
      mark = MarkNext(n, seen.high, seen.slow);
      return;
    }
    const std::size_t kept = ways.drop(p, n);
    TallyLowBytes(*tally, p, kept);
    mark = ways.mark != nullptr && MarkNext(n, n - kept, 0);
  });
  FlushPairs(*tally);
  counts = tally->total;
  return err;
}
