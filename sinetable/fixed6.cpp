// The int128 entry of the row formatters: "%.6f" of a double by integer arithmetic, for the
// magnitudes below 2^33 that the sine table mostly shows, one real or a whole row; and "%d" of
// an Integer, which both entries write their rows' index with. Larger magnitudes go to
// FormatFixed6Wide, which hands those from 2^64 on, inf and nan to the plain twin,
// FormatFixed6Plain. The entry is compiled where the build has 128-bit integers, and in the
// tests' emulated build (fixed6_emulated.h) everywhere.
// Why the text is the same:
// - a finite double is exactly m * 2^-k, with m < 2^53 and k read from its bits; below 2^33,
//   k >= 20;
// - from 2^-11 on, k <= 63 and m has its hidden bit: the whole part is m >> k, below 2^33, and
//   the fraction in units of 2^-64 is m << (64 - k), the low k bits of m moved to the top of 64
//   bits; Fixed6Round gives the whole number and the six decimals from them, as its header
//   argues;
// - below 2^-11, k >= 64 (a subnormal has no hidden bit and k = 1074), the whole part is 0 and
//   N, |value| * 10^6 rounded, is below 489. With H the high 64 bits of (m << 11) * 10^6 and
//   j = k - 53 >= 11, |value| * 10^6 is exactly (H + L / 2^64) / 2^j for some L < 2^64, so
//   floor(|value| * 10^6 + 1/2) = (H + 2^(j - 1)) >> j: adding less than 1 to an integer does not
//   reach the next multiple of 2^j. That rounds a tie up, but there is none to round: a tie,
//   (2n + 1) / (2^7 * 5^6), is a double only where 5^6 divides 2n + 1, which makes it a multiple
//   of 2^-7, and none of those lies between 0 and 2^-11. H < 2^20, so from j = 21 on N is 0,
//   which j taken as 63 gives too, within the shift;
// - the sign is written whenever the sign bit is set, as "%.6f" writes "-0.000000" for -0.0 and
//   for a negative value that rounds to zero;
// - the digits come from the groups of sinetable/fixed6_groups.h, the decimals as two groups.
// The rounding and the sign are arithmetic. What is left to branches follows the magnitude of a
// value, which changes slowly along a table: whether it goes to FormatFixed6Wide or is below
// 2^-11, one test for both, and how many groups its whole part has; and the seldom carry of a
// rounded fraction into the whole part (fixed6_round.h).
#include <bit>
#include <cstdint>
#include <cstring>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_groups.h"
#include "sinetable/fixed6_round.h"

#ifdef SMALLTOOLS_FIXED6_EMULATED
#include "sinetable/fixed6_emulated.h"
#endif

#ifndef SMALLTOOLS_FIXED6_EMULATED
char* FormatInteger(char* p, int32_t value) {
  *p = '-';
  p += value < 0;
  const auto bits = static_cast<uint32_t>(value);
  // The magnitude in unsigned arithmetic, where that of the smallest Integer fits too.
  return Fixed6PutWhole(p, value < 0 ? 0u - bits : bits);
}
#endif

#if SMALLTOOLS_INT128 || defined(SMALLTOOLS_FIXED6_EMULATED)

#ifdef SMALLTOOLS_FIXED6_EMULATED
namespace row_formatters_emulated {
#endif

namespace {

// The biased exponents from which on a magnitude is split into its whole part and a 64-bit
// fraction, 2^-11, and from which on FormatFixed6Wide writes it, 2^33.
constexpr unsigned kFirstSplitExponent = 1075 - 63;
constexpr unsigned kFirstWideExponent = 1023 + 33;

// The parts of a magnitude below 2^-11.
Fixed6Parts TinyParts(uint64_t bits) {
  const unsigned biased = Fixed6BiasedExponent(bits);
  const uint64_t m = (bits & (kFixed6Hidden - 1)) | (biased != 0 ? kFixed6Hidden : 0);
  const unsigned k = 1075 - biased - (biased == 0);
  const unsigned j = k - 53 < 63 ? k - 53 : 63;
  const uint64_t high = Fixed6High(Fixed6Times(m << 11, 1000000u));
  return {0, static_cast<uint32_t>((high + (uint64_t{1} << (j - 1))) >> j)};
}

// The magnitudes below 2^-11 and from 2^33 on. Out of line, as they are seldom taken: it keeps
// the four copies of PutReal in a row short.
[[gnu::noinline]] char* PutRareReal(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  if (Fixed6BiasedExponent(bits) >= kFirstWideExponent) return FormatFixed6Wide(p, value);
  const Fixed6Parts parts = TinyParts(bits);
  return Fixed6PutParts(p, bits >> 63, parts.whole, parts.decimals);
}

// Inlined in FormatFixed6Int128 and four times in FormatFixed6Int128Row: a call for each real of a
// row, with the registers it saves and restores, made a whole run of the million rows of small
// reals 2 to 3% slower on AMD Zen 5. In a row, kTabbed, it writes the tab before the real too,
// and the tab and a minus sign are one store of two bytes.
template <bool kTabbed>
[[gnu::always_inline]] inline char* PutReal(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  // One comparison for both ends of the range, in unsigned arithmetic.
  const unsigned biased = Fixed6BiasedExponent(bits);
  if (biased - kFirstSplitExponent >= kFirstWideExponent - kFirstSplitExponent) [[unlikely]] {
    if constexpr (kTabbed) *p++ = '\t';
    return PutRareReal(p, value);
  }

  const uint64_t m = (bits & (kFixed6Hidden - 1)) | kFixed6Hidden;
  const unsigned k = 1075 - biased;
  const Fixed6Parts parts = Fixed6Round(m >> k, m << (64 - k));
  if constexpr (kTabbed) {
    std::memcpy(p, "\t-", 2);
    p += 1 + (bits >> 63);
  } else {
    *p = '-';
    p += bits >> 63;
  }
  return Fixed6PutMagnitude(p, parts.whole, parts.decimals);
}

}  // namespace

char* FormatFixed6Int128(char* p, double value) { return PutReal<false>(p, value); }

char* FormatFixed6Int128Row(char* p, int32_t index, double first, double second, double third,
                            double fourth) {
  p = FormatInteger(p, index);
  p = PutReal<true>(p, first);
  p = PutReal<true>(p, second);
  p = PutReal<true>(p, third);
  p = PutReal<true>(p, fourth);
  *p++ = '\n';
  return p;
}

#ifdef SMALLTOOLS_FIXED6_EMULATED
const RowFormatter kInt128Formatter = {"int128-emulated", AnyProcessor, FormatFixed6Int128,
                                       FormatFixed6Int128Row, false};

}  // namespace row_formatters_emulated
#endif

#endif
