// The pair tally, the round of 32 pair counts into it that both ways of counting pairs share
// (tally.cpp after the drop, mark_avx2.cpp beside the marking), and the flush interval that
// every kernel keeps to. The kernels and their table (tally.h) build on these, which take
// nothing from them. Inline, so that each kernel keeps the round in its own loop: the compilers
// are told to, as one of them would otherwise call the round once per 32 pairs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charstats/count.h"

// The fast kernels count into 32-bit sub-tables and add them into 64-bit totals every
// flush_every bytes. A counter grows by at most one per byte counted, so with the default
// interval none can pass 2^31 - 1 between two flushes, whatever the input. Tests make the
// interval small to reach the flush points without gigabytes of input.
inline constexpr uint64_t kFlushEvery = (uint64_t{1} << 31) - 1;

// The pair tables are far larger than those of the bytes (tally.h): a pair of characters goes to
// one of four sub-tables in turn, so that a run of one pair does not make every increment wait for
// the one before it to be stored, and four are few enough to keep what text uses in the cache.
inline constexpr std::size_t kPairSubTables = 4;

// Each pair sub-table is a few cache lines longer than its counters need. Tables of a round
// power of two would put the counters of one index at the same offset in every page, where the
// processor takes a load from one table for one that depends on the store just made to
// another: that alone makes the pair count three times slower.
inline constexpr std::size_t kPairPad = 48;

// A pair of characters below 128 counts at the index first + 256 * second: the two bytes as
// they lie in memory, read as one little-endian 16-bit number, so that the kernels take each
// index straight from the bytes. Where bytes of 128 or more came between its characters, the
// marking (mark_avx2.cpp) may count the pair at (first + 128) + 256 * second, and an index whose
// second byte is 128 or more stands for no pair at all; the drop uses neither. A total is the
// sum of both places of its pair in every sub-table; the totals are laid out as PairCounts,
// so that CountPairs hands them out as they stand.
inline constexpr std::size_t kPairIndices = 256 * 256;

constexpr unsigned PairIndex(unsigned first, unsigned second) { return first | second << 8; }

// A tally starts from zero when it is value-initialised (new PairTally()). flush_every may be
// set to anything from 1 to kFlushEvery before the first byte is counted.
struct PairTally {
  alignas(64) uint32_t sub[kPairSubTables][kPairIndices + kPairPad];
  PairCounts total;
  int previous = -1;  // the last character counted, or -1 before the first
  uint64_t since_flush = 0;
  uint64_t flush_every = kFlushEvery;
};

// The 64-bit word of the eight bytes from p, the first of them in its lowest byte, whatever
// the byte order of the machine.
inline uint64_t LoadLittleEndian(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The 32 pairs that end at p[0], ..., p[31], from eight words: the four 16-bit quarters of
// the word from p + 8k - 1 are the indices of the pairs that end at p[8k], p[8k + 2], p[8k + 4]
// and p[8k + 6], those of the word from p + 8k the pairs that end at the odd places between.
// Pairs in a row go to the sub-tables in turn. one_byte tells that p[-1], ..., p[31] are all
// one byte: then the 32 pairs are one, and are counted as one add, which spares a run of one
// byte, as in a file of zero bytes, increments that each wait for the one four before it.
[[gnu::always_inline]] inline void CountPairRound(PairTally& tally, const unsigned char* p,
                                                  bool one_byte) {
  if (one_byte) {
    tally.sub[0][PairIndex(p[0], p[0])] += 32;
    return;
  }
  for (unsigned k = 0; k < 4; ++k) {
    const uint64_t before = LoadLittleEndian(p + 8 * k - 1);
    const uint64_t at = LoadLittleEndian(p + 8 * k);
    for (unsigned q = 0; q < 4; ++q) {
      ++tally.sub[(2 * q) % kPairSubTables][(before >> (16 * q)) & 0xffff];
      ++tally.sub[(2 * q + 1) % kPairSubTables][(at >> (16 * q)) & 0xffff];
    }
  }
}

// Whether p[-1], ..., p[31] are all one byte: the words from p - 1 and from p are then equal.
[[gnu::always_inline]] inline bool OneByteRun(const unsigned char* p) {
  uint64_t differ = 0;
  for (unsigned k = 0; k < 4; ++k)
    differ |= LoadLittleEndian(p + 8 * k - 1) ^ LoadLittleEndian(p + 8 * k);
  return differ == 0;
}

// The pairs that end at p[from], ..., p[n - 1], one at a time.
inline void CountPairsOneByOne(PairTally& tally, const unsigned char* p, std::size_t from,
                               std::size_t n) {
  for (std::size_t i = from; i < n; ++i) ++tally.sub[i % kPairSubTables][PairIndex(p[i - 1], p[i])];
}

// Hands p[0, n) to count(p, chunk) in chunks that end where a flush is due, and flushes the
// tally there, so that no counter counts more than flush_every bytes between two flushes.
template <typename Tally, typename Byte, typename Count>
void CountToEachFlush(Tally& tally, Byte* p, std::size_t n, Count count, void (*flush)(Tally&)) {
  while (n > 0) {
    const uint64_t room = tally.flush_every - tally.since_flush;
    const std::size_t chunk = room < n ? static_cast<std::size_t>(room) : n;
    count(p, chunk);
    p += chunk;
    n -= chunk;
    tally.since_flush += chunk;
    if (tally.since_flush >= tally.flush_every) flush(tally);
  }
}
