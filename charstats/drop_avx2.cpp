// DropHighBytes with AVX2, the drop of the AVX2 entry of the table of ways in count.cpp. It keeps
// the same bytes in the same order as the plain loop beside it (drop.cpp):
// - a byte is kept exactly when its top bit is clear, which is what the byte mask of
//   _mm256_movemask_epi8 reports for each of 32 bytes;
// - each group of eight bytes is packed by a shuffle from kPack, whose entry for a mask lists
//   the positions of the kept bytes in ascending order, and is stored eight bytes wide where
//   the kept bytes of the groups before it end, so the groups follow one another without
//   gaps; the stores come in the order of the groups, so whatever a store writes past its
//   kept bytes the next one overwrites, and the write position then advances by the number
//   of bits in the mask of all 32;
// - as in the plain loop the write position never passes the read position: every store ends
//   within the 32 bytes already loaded, so nothing is overwritten before it is read.
// Every group is packed, with no branch on what it holds: text has a byte of 128 or more in
// about one group of 32 in four, at places no branch predictor foresees, and the branches it
// mispredicts cost more than the shuffles that a group of low bytes alone could skip.
#include <array>

#include "charstats/avx2.h"
#include "charstats/tally.h"

#ifdef SMALLTOOLS_SIMDE_AVX2
#include "charstats/ways_emulated.h"

namespace pair_ways_emulated {
#endif

namespace {

// For every mask of the bytes to keep in a group of eight, the byte positions of those bytes,
// lowest first, as the first entries of a shuffle of 16 bytes; the rest of the entry does not
// matter. The entry for the upper group of the 16 holds positions 8 further on. Bytes, not words,
// so that the shuffle reads them in their order whatever the byte order of the machine, as the
// emulated build on a big-endian one does.
struct Shuffle {
  unsigned char lower[8], upper[8];
};
constexpr std::array<Shuffle, 256> kPack = [] {
  std::array<Shuffle, 256> pack{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned to = 0;
    for (unsigned from = 0; from < 8; ++from) {
      if (mask & (1u << from)) {
        pack[mask].lower[to] = static_cast<unsigned char>(from);
        pack[mask].upper[to] = static_cast<unsigned char>(from + 8);
        ++to;
      }
    }
  }
  return pack;
}();

// The shuffle that moves the kept bytes of each of the two groups of eight in 16 bytes to the
// front of its group, low and high being the masks of the bytes to keep.
CHARSTATS_AVX2 inline __m128i PackShuffle(unsigned low, unsigned high) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack[low].lower)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack[high].upper)));
}

}  // namespace

CHARSTATS_AVX2_POPCNT std::size_t DropHighBytesAvx2(unsigned char* p, std::size_t n) {
  unsigned char* out = p;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const unsigned keep = ~static_cast<unsigned>(_mm256_movemask_epi8(bytes));
    const __m128i low = _mm_shuffle_epi8(_mm256_castsi256_si128(bytes),
                                         PackShuffle(keep & 0xff, (keep >> 8) & 0xff));
    const __m128i high = _mm_shuffle_epi8(_mm256_extracti128_si256(bytes, 1),
                                          PackShuffle((keep >> 16) & 0xff, keep >> 24));
    // Each group is stored where the kept bytes of the groups before it among these 32 end,
    // so that the four stores wait only on the mask, not on one another.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + _mm_popcnt_u32(keep & 0xff)),
                     _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + _mm_popcnt_u32(keep & 0xffff)), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + _mm_popcnt_u32(keep & 0xffffff)),
                     _mm_unpackhi_epi64(high, high));
    out += _mm_popcnt_u32(keep);
  }
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    *out = c;
    out += c < 128;
  }
  return static_cast<std::size_t>(out - p);
}

#ifdef SMALLTOOLS_SIMDE_AVX2
const PairWays kAvx2Ways = {"avx2-emulated", AnyProcessor, DropHighBytesAvx2, TallyMarkedAvx2,
                            false};

}  // namespace pair_ways_emulated
#endif
