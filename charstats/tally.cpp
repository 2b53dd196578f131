// The counting kernels of charfreq and pairfreq. They give the counts of their plain twins:
// - every byte is counted exactly once, alone or as one of the two bytes of an index, and the
//   flush adds a counter to the total of each of the bytes it stands for;
// - every pair is counted exactly once, at its own index in one of the sub-tables, and a total
//   is the sum of its index over all of them, so which sub-table took a count does not change
//   any total;
// - no 32-bit counter wraps: each grows by at most one per byte counted since the last flush,
//   and a flush comes after at most flush_every <= 2^31 - 1 bytes;
// - the pair kernel sees only characters below 128, the order of the input kept, and carries
//   the previous character from one call to the next as the plain twin does, so it forms the
//   same pairs: the dropped bytes leave the previous character as it was in both.
#include <bit>
#include <cstring>

#include "charstats/tally.h"

namespace {

// Sixteen bytes a round from two 64-bit loads, as eight 16-bit indices. Which two bytes form
// an index and in which order depends on the byte order of the machine, which does not
// matter: a counter adds to the totals of both its bytes.
void CountBytesRun(ByteTally& tally, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a, b;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 8, 8);
    for (unsigned k = 0; k < 4; ++k) ++tally.duos[(a >> (16 * k)) & 0xffff];
    for (unsigned k = 0; k < 4; ++k) ++tally.duos[(b >> (16 * k)) & 0xffff];
  }
  for (; i < n; ++i) ++tally.single[p[i]];
}

// The 64-bit word of the eight bytes from p, the first of them in its lowest byte, whatever
// the byte order of the machine.
uint64_t LoadLittleEndian(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

unsigned PairIndex(unsigned first, unsigned second) { return first | second << 8; }

// The pairs (previous, p[0]), (p[0], p[1]), ..., (p[n - 2], p[n - 1]), eight a round: the 16
// bits at every byte offset of a word that starts one byte back are a pair's index, for seven
// of them; the eighth needs the byte after the word. Pairs in a row go to the sub-tables in
// turn. Every byte is below 128, so the masks only cut off the next byte of the word; a byte
// of 128 or more would still land inside the table.
void CountPairsRun(PairTally& tally, unsigned previous, const unsigned char* p, std::size_t n) {
  if (n == 0) return;
  ++tally.sub[0][PairIndex(previous, p[0] & 0x7fu)];
  std::size_t i = 1;
  for (; i + 8 <= n; i += 8) {
    const uint64_t word = LoadLittleEndian(p + i - 1);
    for (unsigned k = 0; k < 7; ++k) ++tally.sub[k % kPairSubTables][(word >> (8 * k)) & 0x7fff];
    ++tally.sub[7 % kPairSubTables][PairIndex(static_cast<unsigned>(word >> 56) & 0x7fu, p[i + 7] & 0x7fu)];
  }
  for (; i < n; ++i) ++tally.sub[i % kPairSubTables][PairIndex(p[i - 1] & 0x7fu, p[i] & 0x7fu)];
}

// How much of n bytes may be counted before the next flush is due.
std::size_t Room(uint64_t since_flush, uint64_t flush_every, std::size_t n) {
  const uint64_t room = flush_every - since_flush;
  return room < n ? static_cast<std::size_t>(room) : n;
}

}  // namespace

void TallyBytes(ByteTally& tally, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t chunk = Room(tally.since_flush, tally.flush_every, n);
    CountBytesRun(tally, p, chunk);
    p += chunk;
    n -= chunk;
    tally.since_flush += chunk;
    if (tally.since_flush >= tally.flush_every) FlushBytes(tally);
  }
}

void FlushBytes(ByteTally& tally) {
  for (std::size_t index = 0; index < kByteDuos; ++index) {
    tally.total[index & 0xff] += tally.duos[index];
    tally.total[index >> 8] += tally.duos[index];
    tally.duos[index] = 0;
  }
  for (std::size_t code = 0; code < 256; ++code) {
    tally.total[code] += tally.single[code];
    tally.single[code] = 0;
  }
  tally.since_flush = 0;
}

void TallyLowBytes(PairTally& tally, const unsigned char* p, std::size_t n) {
  if (n == 0) return;
  // The first character of the input only opens the first pair.
  if (tally.previous < 0) {
    tally.previous = p[0] & 0x7f;
    ++p;
    --n;
  }
  while (n > 0) {
    const std::size_t chunk = Room(tally.since_flush, tally.flush_every, n);
    CountPairsRun(tally, static_cast<unsigned>(tally.previous), p, chunk);
    tally.previous = p[chunk - 1] & 0x7f;
    p += chunk;
    n -= chunk;
    tally.since_flush += chunk;
    if (tally.since_flush >= tally.flush_every) FlushPairs(tally);
  }
}

void FlushPairs(PairTally& tally) {
  for (auto& sub : tally.sub) {
    for (unsigned first = 0; first < 128; ++first) {
      for (unsigned second = 0; second < 128; ++second) {
        uint32_t& count = sub[PairIndex(first, second)];
        tally.total[first * 128 + second] += count;
        count = 0;
      }
    }
  }
  tally.since_flush = 0;
}
