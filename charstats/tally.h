// The counting kernels behind CountBytes and CountPairs, and the table of the ways pairfreq may
// take with a block, whose plain entry, the drop of the bytes 128 to 255 that every processor
// runs, is the plain twin of the AVX2 ways. The tests hold each kernel to a count of one byte at
// a time. The pair tally and the flush interval are pair_round.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "charstats/count.h"
#include "charstats/pair_round.h"
#include "common/processor.h"

// Most bytes are counted two at a time: the 16 bits of two neighbouring bytes are one index of
// a table of 65,536 counters, and each of its counters adds to the totals of both its bytes.
// That halves the stores, which bound the counting, and a run of one byte waits on no store
// more than a run of two. But the table fills the second-level cache, and on random bytes
// each of its increments waits for a line to come in from there; so one byte in three counts
// alone, in small tables that stay in the first-level cache and take a store each without a
// miss. Two to one keeps both kinds of work busy on random bytes and costs text little. A
// byte left over at the end of a piece counts alone too.
inline constexpr std::size_t kByteDuos = 256 * 256;
// The bytes that count alone go to the small tables in turn, so that a run of one byte does
// not make each increment wait for the one before it.
inline constexpr std::size_t kByteSingles = 4;

// A tally starts from zero when it is value-initialised (new ByteTally()). flush_every may be
// set to anything from 1 to kFlushEvery before the first byte is counted.
struct ByteTally {
  alignas(64) uint32_t duos[kByteDuos];  // the bytes (low, high) at low + 256 * high
  uint32_t single[kByteSingles][256];
  ByteCounts total;
  uint64_t since_flush = 0;
  uint64_t flush_every = kFlushEvery;
};

// Counts p[0, n) into tally.
void TallyBytes(ByteTally& tally, const unsigned char* p, std::size_t n);
// Adds the sub-tables into tally.total and clears them.
void FlushBytes(ByteTally& tally);

// Moves the bytes below 128 of p[0, n) to its front, in their order, and returns how many
// there are. What lies after them is left undefined.
std::size_t DropHighBytes(unsigned char* p, std::size_t n);
#if SMALLTOOLS_X86
// The same with AVX2 and POPCNT instructions, for a processor that has them.
std::size_t DropHighBytesAvx2(unsigned char* p, std::size_t n);
#endif

// Counts the pairs that p[0, n), all of them characters below 128, forms with the previous
// character and among its own characters.
void TallyLowBytes(PairTally& tally, const unsigned char* p, std::size_t n);

// What a marking of a block met (below), for the choice of the way to take with the next block.
struct Marked {
  std::size_t high = 0;  // bytes of 128 or more
  std::size_t slow = 0;  // steps of 32 bytes that held too long a run of them for the quick way
};

#if SMALLTOOLS_X86
// The other way to the pairs, with AVX2 and POPCNT, for text that holds few bytes of 128 or
// more: instead of dropping them, mark each with the character before it, the top bit set, and
// count every byte of p[0, n) with the one before it, in place. The pair that ends at the first
// character after such bytes then starts with a marked byte and joins the characters on either
// side of them; the pairs that end at a marked byte join nothing. Counts the same pairs as the
// drop and TallyLowBytes, carrying tally.previous alike, and reports what the marking met.
Marked TallyMarkedAvx2(PairTally& tally, unsigned char* p, std::size_t n);
#endif

// The ways pairfreq may take with a block, one entry of the table in count.cpp: the drop of the
// bytes 128 to 255, which TallyLowBytes then counts after, and, where the entry has one, the
// marking that counts them in place instead, which CountPairs takes for text.
struct PairWays {
  const char* name;
  bool (*usable)();
  std::size_t (*drop)(unsigned char* p, std::size_t n);
  Marked (*mark)(PairTally& tally, unsigned char* p, std::size_t n);  // nullptr where there is none
  // Whether the tests have an emulated twin of this entry (ways_emulated.h), which runs its code
  // where the processor lacks its instructions.
  bool twinned;
};

// The ways CountPairs takes: the first usable entry of the table, chosen on the first call.
const PairWays& ChosenPairWays();

// Every entry this processor can run, in the order of the table, the plain one last: what the
// tests hold to the plain count.
std::vector<const PairWays*> UsablePairWays();

// Every entry of the table that this build holds, usable here or not, best first.
std::vector<const PairWays*> AllPairWays();

// Adds the sub-tables into tally.total and clears them.
void FlushPairs(PairTally& tally);
