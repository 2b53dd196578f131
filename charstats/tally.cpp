// The counting kernels of charfreq and pairfreq. They give the counts of their plain twins:
// - every byte is counted exactly once, alone in one of the small tables or as one of the two
//   bytes of an index, and the flush adds a counter to the total of each of the bytes it
//   stands for, and every small table to the totals;
// - every pair is counted exactly once, at its own index in one of the sub-tables, and a total
//   is the sum of its index over all of them, so which sub-table took a count does not change
//   any total (the marking of mark_avx2.cpp counts some pairs at a second index of theirs,
//   which the flush adds to the same total, and counts at the indices whose second byte is
//   128 or more what is no pair, which the flush clears and no total reads);
// - no 32-bit counter wraps: each grows by at most one per byte counted since the last flush,
//   and a flush comes after at most flush_every <= 2^31 - 1 bytes;
// - the pair kernel sees only characters below 128, the order of the input kept, and carries
//   the previous character from one call to the next as the plain twin does, so it forms the
//   same pairs: the dropped bytes leave the previous character as it was in both.
#include <cstring>

#include "charstats/pair_round.h"
#include "charstats/tally.h"

namespace {

// Twenty-four bytes a round from three 64-bit loads: the first two as eight 16-bit indices,
// the third as eight bytes that count alone, the two kinds taken in turn. Which two bytes
// form an index and in which order depends on the byte order of the machine, which does not
// matter: a counter adds to the totals of both its bytes. A round of one byte value, as in a
// run of zeros or a sparse file, is one add of 24 to that byte's small table instead: its
// sixteen increments would each wait on the store of the one before them to the same
// counter. A word that is eight copies of its lowest byte is so in either byte order, and a
// counter still grows by exactly one per byte counted.
void CountBytesRun(ByteTally& tally, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 24 <= n; i += 24) {
    uint64_t a, b, c;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 8, 8);
    std::memcpy(&c, p + i + 16, 8);
    const uint64_t one_byte = (a & 0xff) * 0x0101010101010101u;
    if (((a ^ b) | (a ^ c) | (a ^ one_byte)) == 0) {
      tally.single[0][a & 0xff] += 24;
      continue;
    }
    for (unsigned k = 0; k < 4; ++k) {
      ++tally.duos[(a >> (16 * k)) & 0xffff];
      ++tally.single[(2 * k) % kByteSingles][(c >> (16 * k)) & 0xff];
      ++tally.duos[(b >> (16 * k)) & 0xffff];
      ++tally.single[(2 * k + 1) % kByteSingles][(c >> (16 * k + 8)) & 0xff];
    }
  }
  for (; i < n; ++i) ++tally.single[0][p[i]];
}

// The pairs (previous, p[0]), (p[0], p[1]), ..., (p[n - 2], p[n - 1]), 32 a round.
void CountPairsRun(PairTally& tally, unsigned previous, const unsigned char* p, std::size_t n) {
  if (n == 0) return;
  ++tally.sub[0][PairIndex(previous, p[0])];
  std::size_t i = 1;
  for (; i + 32 <= n; i += 32) CountPairRound(tally, p + i, OneByteRun(p + i));
  CountPairsOneByOne(tally, p, i, n);
}

}  // namespace

void TallyBytes(ByteTally& tally, const unsigned char* p, std::size_t n) {
  CountToEachFlush(
      tally, p, n,
      [&](const unsigned char* chunk, std::size_t size) { CountBytesRun(tally, chunk, size); },
      FlushBytes);
}

void FlushBytes(ByteTally& tally) {
  for (std::size_t index = 0; index < kByteDuos; ++index) {
    tally.total[index & 0xff] += tally.duos[index];
    tally.total[index >> 8] += tally.duos[index];
    tally.duos[index] = 0;
  }
  for (auto& single : tally.single) {
    for (std::size_t code = 0; code < 256; ++code) {
      tally.total[code] += single[code];
      single[code] = 0;
    }
  }
  tally.since_flush = 0;
}

void TallyLowBytes(PairTally& tally, const unsigned char* p, std::size_t n) {
  if (n == 0) return;
  // The first character of the input only opens the first pair.
  if (tally.previous < 0) {
    tally.previous = p[0];
    ++p;
    --n;
  }
  CountToEachFlush(
      tally, p, n,
      [&](const unsigned char* chunk, std::size_t size) {
        CountPairsRun(tally, static_cast<unsigned>(tally.previous), chunk, size);
        tally.previous = chunk[size - 1];
      },
      FlushPairs);
}

void FlushPairs(PairTally& tally) {
  for (auto& sub : tally.sub) {
    // The indices whose second byte is a character, in order: a first byte and that byte with
    // its top bit set add to one total.
    for (unsigned index = 0; index < 128 * 256; ++index)
      tally.total[index & 0x7f][index >> 8] += sub[index];
    std::memset(sub, 0, sizeof sub);
  }
  tally.since_flush = 0;
}
