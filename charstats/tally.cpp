// The counting kernels of charfreq and pairfreq. They give the counts of their plain twins:
// - every byte is counted exactly once, alone in one of the small tables or as one of the two
//   bytes of an index, and the flush adds a counter to the total of each of the bytes it
//   stands for, and every small table to the totals;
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

// Twenty-four bytes a round from three 64-bit loads: the first two as eight 16-bit indices,
// the third as eight bytes that count alone, the two kinds taken in turn. Which two bytes
// form an index and in which order depends on the byte order of the machine, which does not
// matter: a counter adds to the totals of both its bytes.
void CountBytesRun(ByteTally& tally, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 24 <= n; i += 24) {
    uint64_t a, b, c;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 8, 8);
    std::memcpy(&c, p + i + 16, 8);
    for (unsigned k = 0; k < 4; ++k) {
      ++tally.duos[(a >> (16 * k)) & 0xffff];
      ++tally.single[(2 * k) % kByteSingles][(c >> (16 * k)) & 0xff];
      ++tally.duos[(b >> (16 * k)) & 0xffff];
      ++tally.single[(2 * k + 1) % kByteSingles][(c >> (16 * k + 8)) & 0xff];
    }
  }
  for (; i < n; ++i) ++tally.single[0][p[i]];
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

// The 32 pairs that end at p[0], ..., p[31], from eight words: the four 16-bit quarters of
// the word from p + 8k - 1 are the indices of the pairs that end at p[8k], p[8k + 2], p[8k + 4]
// and p[8k + 6], those of the word from p + 8k the pairs that end at the odd places between.
// Pairs in a row go to the sub-tables in turn. Every byte is below 128, so the masks change
// nothing; a byte of 128 or more would still land inside the table.
void CountPairRound(PairTally& tally, const unsigned char* p) {
  uint64_t before[4], at[4], differ = 0;
  for (unsigned k = 0; k < 4; ++k) {
    before[k] = LoadLittleEndian(p + 8 * k - 1);
    at[k] = LoadLittleEndian(p + 8 * k);
    differ |= before[k] ^ at[k];
  }
  // The words from p - 1 and from p are equal only when p[-1], ..., p[31] are one character:
  // 32 times the same pair, which would otherwise make each increment wait for the one four
  // before it, as in a file of zero bytes.
  if (differ == 0) {
    tally.sub[0][PairIndex(p[0] & 0x7fu, p[0] & 0x7fu)] += 32;
    return;
  }
  for (unsigned k = 0; k < 4; ++k) {
    for (unsigned q = 0; q < 4; ++q) {
      ++tally.sub[(2 * q) % kPairSubTables][(before[k] >> (16 * q)) & 0x7fff];
      ++tally.sub[(2 * q + 1) % kPairSubTables][(at[k] >> (16 * q)) & 0x7fff];
    }
  }
}

// The pairs (previous, p[0]), (p[0], p[1]), ..., (p[n - 2], p[n - 1]), 32 a round.
void CountPairsRun(PairTally& tally, unsigned previous, const unsigned char* p, std::size_t n) {
  if (n == 0) return;
  ++tally.sub[0][PairIndex(previous, p[0] & 0x7fu)];
  std::size_t i = 1;
  for (; i + 32 <= n; i += 32) CountPairRound(tally, p + i);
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
