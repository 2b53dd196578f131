// "%.6f" of the doubles from 2^33 up to 2^64 in magnitude by 64-bit integer arithmetic, the ones
// that the int128 entry's FormatFixed6Int128 hands over; from 2^64 on, inf and nan go on to the
// plain twin, FormatFixed6Plain. In a table of whole steps the series and the difference pass 2^33
// from x = 3722 on; handed to std::to_chars, they made a whole run of the million whole steps about
// 1.6 times as long on AMD Zen 5. Why the text is the same:
// - such a double is exactly m * 2^-k, with its hidden bit in m < 2^53 and -11 <= k <= 19;
// - for k > 0 the whole part is m >> k and the fraction in units of 2^-64 is m << (64 - k), the
//   low k bits of m moved to the top of 64 bits; Fixed6Round gives the whole number and the six
//   decimals from them, as its header argues, and since a carry needs a fraction, the whole part
//   is below 2^53 when there is one;
// - for k <= 0, from 2^52 on, the magnitude is the whole number m << -k, below 2^64, and has no
//   fraction;
// - the sign is written whenever the sign bit is set, and the digits come from the groups of
//   sinetable/fixed6_groups.h, the decimals as two groups, as in FormatFixed6Int128.
#include <bit>
#include <cstdint>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_groups.h"
#include "sinetable/fixed6_round.h"

#ifdef SMALLTOOLS_FIXED6_EMULATED
#include "sinetable/fixed6_emulated.h"
#endif

#if SMALLTOOLS_INT128 || defined(SMALLTOOLS_FIXED6_EMULATED)

#ifdef SMALLTOOLS_FIXED6_EMULATED
namespace row_formatters_emulated {
#endif

namespace {

// The biased exponent from which on the magnitude is 2^64 or more, inf or nan.
constexpr unsigned kFirstPlainExponent = 1023 + 64;

}  // namespace

char* FormatFixed6Wide(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const unsigned biased = Fixed6BiasedExponent(bits);
  if (biased >= kFirstPlainExponent) return FormatFixed6Plain(p, value);

  const uint64_t m = (bits & (kFixed6Hidden - 1)) | kFixed6Hidden;
  const int k = 1075 - static_cast<int>(biased);
  const Fixed6Parts parts = k > 0 ? Fixed6Round(m >> k, m << (64 - k)) : Fixed6Parts{m << -k, 0};
  return Fixed6PutParts(p, bits >> 63, parts.whole, parts.decimals);
}

#ifdef SMALLTOOLS_FIXED6_EMULATED
}  // namespace row_formatters_emulated
#endif

#endif
