#include "bench/fixed6_branchy.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "sinetable/fixed6.h"

namespace {

#ifdef __SIZEOF_INT128__

__extension__ typedef unsigned __int128 Uint128;

constexpr unsigned kFirstPlainExponent = 1023 + 33;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* PutPair(char* p, uint32_t pair) {
  std::memcpy(p, kDigitPairs + 2 * pair, 2);
  return p + 2;
}

char* BranchyFixed6(char* p, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  if (biased >= kFirstPlainExponent) return FormatFixed6Plain(p, value);

  if (bits >> 63) *p++ = '-';
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  const uint64_t m = biased == 0 ? bits & (kHidden - 1) : (bits & (kHidden - 1)) | kHidden;
  const unsigned k = biased == 0 ? 1074 : 1075 - biased;

  uint64_t n = 0;
  if (k < 74) {
    const Uint128 product = static_cast<Uint128>(m) * 1000000u;
    n = static_cast<uint64_t>(product >> k);
    const Uint128 rest = product & ((Uint128{1} << k) - 1);
    const Uint128 half = Uint128{1} << (k - 1);
    n += rest > half || (rest == half && (n & 1) != 0);
  }

  const uint64_t whole = n / 1000000;
  const auto fraction = static_cast<uint32_t>(n - whole * 1000000);
  p = std::to_chars(p, p + 10, whole).ptr;
  *p++ = '.';
  p = PutPair(p, fraction / 10000);
  p = PutPair(p, fraction / 100 % 100);
  return PutPair(p, fraction % 100);
}

#else

char* BranchyFixed6(char* p, double value) { return FormatFixed6Plain(p, value); }

#endif

char* PutReal(char* p, double value) {
  *p++ = '\t';
  return BranchyFixed6(p, value);
}

}  // namespace

char* BranchyFormatRow(char* p, const Row& row) {
  p = std::to_chars(p, p + 11, row.i).ptr;
  p = PutReal(p, static_cast<double>(row.x));
  p = PutReal(p, row.csin);
  p = PutReal(p, static_cast<double>(row.msin));
  p = PutReal(p, row.error);
  *p++ = '\n';
  return p;
}
