/*
 * Rounds a double to whole millionths in 128-bit integer arithmetic and writes them as sign, whole
 * part and six decimals, leaving large values, or builds without that type, to FormatFixed6Plain.
 */
#include "bench/fixed6_scaled.h"

#include <bit>
#include <cstdint>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_groups.h"

#ifdef __SIZEOF_INT128__

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr unsigned kFirstPlainExponent = 1023 + 33;

uint64_t Scaled(uint64_t bits, unsigned biased) {
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  const uint64_t m = (bits & (kHidden - 1)) | (biased != 0 ? kHidden : 0);
  const unsigned exact_k = 1075 - biased - (biased == 0);
  // The product is below 2^73, so a shift of 127 already gives 0; one of 128 or more would be
  // undefined.
  const unsigned k = exact_k < 127 ? exact_k : 127;
  const Uint128 product = static_cast<Uint128>(m) * 1000000u;
  const Uint128 half = Uint128{1} << (k - 1);
  const auto odd = static_cast<uint64_t>(product >> k) & 1;
  // Ties go to even: 0.0078125 is 7812.5 millionths, and as 7812 is even, adding half - 1 leaves
  // 7812.
  return static_cast<uint64_t>((product + (half - 1) + odd) >> k);
}

char* PutWhole(char* p, uint64_t value) {
  if (value < 1000) return Fixed6PutLeadingGroup(p, static_cast<uint32_t>(value));
  const uint64_t high = value / 1000;
  p = PutWhole(p, high);
  return Fixed6PutGroup(p, static_cast<uint32_t>(value - high * 1000));
}

}  // namespace

char* ScaledFixed6(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  // Infinities and NaNs, with exponent 2047, also leave here.
  if (biased >= kFirstPlainExponent) return FormatFixed6Plain(p, value);

  *p = '-';
  // Without a sign bit p stays put, and the first digit overwrites the minus.
  p += bits >> 63;
  const uint64_t n = Scaled(bits, biased);
  const uint64_t whole = n / 1000000;
  p = PutWhole(p, whole);
  *p++ = '.';
  return Fixed6PutSixDigits(p, static_cast<uint32_t>(n - whole * 1000000));
}

#else

char* ScaledFixed6(char* p, double value) { return FormatFixed6Plain(p, value); }

#endif
