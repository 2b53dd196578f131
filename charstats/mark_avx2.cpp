// TallyMarkedAvx2: pairfreq's count of text with AVX2, without the pass that drops the bytes of
// 128 or more. Each such byte is marked in place, replaced by the last character before it
// with its top bit set, and then every byte is counted with the one before it, as the drop's
// count does for the characters it keeps. It counts the pairs of the plain twin:
// - a character c keeps its place and its value, so two characters in a row count at
//   PairIndex(c1, c2), as after the drop;
// - after a run of bytes of 128 or more, the first character c2 follows the marked copy of the
//   character c1 before the run, and counts at PairIndex(c1 + 128, c2), which the flush adds
//   to the same total: the pair the drop would have formed across the run (when the run ends
//   a block, c2 opens the next block after c1 itself and counts at PairIndex(c1, c2));
// - every other pair ends at a marked byte, at an index whose second byte is 128 or more,
//   which no total reads;
// - a marked byte carries the character before it, so a block may end anywhere: the next
//   starts from the last byte with its top bit cleared, whether marked or not, which is the
//   previous character of the plain twin. The bytes before the first character of the input
//   are no part of any pair and are not counted.
// The count is bound by its stores, one a counter; the marking runs 256 bytes ahead of it in
// the same loop, on the vector unit, which the count leaves idle. Beside a count of only the
// characters it costs one increment for each byte of 128 or more, so CountPairs takes this way
// for text and drops those bytes from blocks that hold many.
#include "charstats/avx2.h"
#include "charstats/pair_round.h"
#include "charstats/tally.h"

#ifdef SMALLTOOLS_SIMDE_AVX2
#include "charstats/ways_emulated.h"

namespace pair_ways_emulated {
#endif

namespace {

// How far back the quick way looks for the character before a byte of 128 or more: three
// bytes, the longest run of them in a UTF-8 letter of a Latin script, a dash or a quotation
// mark. A longer run takes the slow way: a word of Greek or Cyrillic letters is one such run,
// and CountPairs leaves text of those scripts to the drop.
constexpr int kReach = 3;

// The marking runs this far ahead of the count, so that the count's loads never wait on the
// stores of the marking.
constexpr std::size_t kLead = 256;

// Marks p[0, n) one byte at a time, last being the character before p, and returns how many of
// its bytes are 128 or more.
std::size_t MarkOneByOne(unsigned char* p, std::size_t n, unsigned last) {
  std::size_t high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] < 128) {
      last = p[i];
    } else {
      p[i] = static_cast<unsigned char>(last | 0x80);
      ++high;
    }
  }
  return high;
}

CHARSTATS_AVX2 inline __m256i Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// For each of the 32 bytes from q, the nearest character among it and the kReach bytes before
// it; a byte of 128 or more where there is none. The loads see the bytes before q as they were
// read or as marked, alike for this: a character is never changed, and a marked byte is still
// 128 or more.
CHARSTATS_AVX2 inline __m256i NearestCharacter(const unsigned char* q) {
  __m256i nearest = Load(q - kReach);
  for (int back = kReach - 1; back >= 0; --back) {
    const __m256i bytes = Load(q - back);
    nearest =
        _mm256_blendv_epi8(bytes, nearest, bytes);  // keep nearest where bytes has its top bit
  }
  return nearest;
}

// One step of NearestCharacterAnyRun: where nearest has no character yet, the byte kShift
// places before it, taken across the two lanes, the bytes of before coming in below the first.
template <int kShift>
CHARSTATS_AVX2 inline __m256i TakeFromBefore(__m256i nearest, __m256i before) {
  const __m256i carry =
      _mm256_permute2x128_si256(before, nearest, 0x21);  // the 16 bytes below each lane
  __m256i shifted = carry;
  if constexpr (kShift < 16) shifted = _mm256_alignr_epi8(nearest, carry, 16 - kShift);
  return _mm256_blendv_epi8(nearest, shifted, nearest);
}

// The nearest character at or before each of the 32 bytes, whatever the length of the runs,
// last standing before them all: five steps double the reach from one byte to 31, as in a
// prefix sum, and last fills what is still unknown. The slow way, for runs the quick one
// cannot see across.
CHARSTATS_AVX2 __attribute__((noinline)) __m256i NearestCharacterAnyRun(__m256i bytes,
                                                                        unsigned last) {
  const __m256i before = _mm256_set1_epi8(static_cast<int8_t>(last));
  __m256i nearest = TakeFromBefore<1>(bytes, before);
  nearest = TakeFromBefore<2>(nearest, before);
  nearest = TakeFromBefore<4>(nearest, before);
  nearest = TakeFromBefore<8>(nearest, before);
  nearest = TakeFromBefore<16>(nearest, before);
  return _mm256_blendv_epi8(nearest, before, nearest);
}

// The marking, 32 bytes a step, in place. Each step loads the next 32 bytes before it stores
// the marked ones, so that no load of the bytes before a step waits on the store just made
// over them.
struct Marker {
  unsigned char* at;  // the next bytes to store; everything before them is marked
  __m256i bytes, nearest;
  Marked seen;  // a copy of its own, which the compiler may keep in registers

  CHARSTATS_AVX2 explicit Marker(unsigned char* from) : at(from) { Ahead(); }

  CHARSTATS_AVX2 inline void Ahead() {
    bytes = Load(at);
    nearest = NearestCharacter(at);
  }

  // Stores the 32 bytes at at, marked; the 32 after them must lie in the block.
  CHARSTATS_AVX2_POPCNT inline void Step() {
    const __m256i these = bytes;
    const __m256i near = nearest;
    unsigned char* const to = at;
    at += 32;
    Ahead();
    Store(to, these, near);
  }

  // Stores the last 32 bytes loaded, marked.
  CHARSTATS_AVX2_POPCNT inline void Last() {
    Store(at, bytes, nearest);
    at += 32;
  }

  CHARSTATS_AVX2_POPCNT inline void Store(unsigned char* to, __m256i these, __m256i near) {
    seen.high += static_cast<std::size_t>(
        _mm_popcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(these))));
    if (__builtin_expect(_mm256_movemask_epi8(near) != 0, 0)) {
      near = NearestCharacterAnyRun(these, to[-1] & 0x7fu);
      ++seen.slow;
    }
    const __m256i marked =
        _mm256_or_si256(near, _mm256_and_si256(these, _mm256_set1_epi8(static_cast<int8_t>(0x80))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), marked);
  }
};

// OneByteRun with two vector loads, which leave the registers of the count free.
CHARSTATS_AVX2 inline bool OneByteRunAvx2(const unsigned char* p) {
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(p - 1), Load(p))) == -1;
}

// Marks p[0, n) and counts the pairs (previous, p[0]), (p[0], p[1]), ..., (p[n - 2], p[n - 1]).
CHARSTATS_AVX2_POPCNT void MarkAndCount(PairTally& tally, unsigned previous, unsigned char* p,
                                        std::size_t n, Marked& seen) {
  if (n == 0) return;
  // The first 32 bytes one by one, so that the vector loads never reach before the block.
  const std::size_t head = n < 32 ? n : 32;
  seen.high += MarkOneByOne(p, head, previous);
  ++tally.sub[0][PairIndex(previous, p[0])];
  const unsigned char* counted = p + 1;  // the pairs that end before it are counted
  unsigned char* const end = p + n;
  unsigned char* marked = p + head;  // the bytes before it are marked
  if (end - marked >= static_cast<std::ptrdiff_t>(kLead + 3 * 32)) {
    Marker marker(marked);
    // The marking takes its lead, then marks 32 bytes for each round of the count.
    while (end - marker.at >= 64 && marker.at - counted < static_cast<std::ptrdiff_t>(32 + kLead))
      marker.Step();
    while (end - marker.at >= 64) {
      marker.Step();
      CountPairRound(tally, counted, OneByteRunAvx2(counted));
      counted += 32;
    }
    marker.Last();
    marked = marker.at;
    seen.high += marker.seen.high;
    seen.slow += marker.seen.slow;
  }
  seen.high += MarkOneByOne(marked, static_cast<std::size_t>(end - marked), marked[-1] & 0x7fu);
  for (; end - counted >= 32; counted += 32) CountPairRound(tally, counted, OneByteRun(counted));
  CountPairsOneByOne(tally, p, static_cast<std::size_t>(counted - p), n);
}

}  // namespace

CHARSTATS_AVX2_POPCNT Marked TallyMarkedAvx2(PairTally& tally, unsigned char* p, std::size_t n) {
  Marked seen;
  // The first character of the input only opens the first pair.
  if (tally.previous < 0) {
    std::size_t first = 0;
    while (first < n && p[first] >= 128) ++first;
    seen.high += first;
    if (first == n) return seen;
    tally.previous = p[first];
    p += first + 1;
    n -= first + 1;
  }
  CountToEachFlush(
      tally, p, n,
      [&](unsigned char* chunk, std::size_t size) {
        MarkAndCount(tally, static_cast<unsigned>(tally.previous), chunk, size, seen);
        tally.previous = chunk[size - 1] & 0x7f;
      },
      FlushPairs);
  return seen;
}

#ifdef SMALLTOOLS_SIMDE_AVX2
}  // namespace pair_ways_emulated
#endif
