// SoftExtended against the x87 unit, which long double is on x86: the same bits for the four
// operations on any two values of the format, for the conversions from float, double and
// Integer and back to float and double, and for the formulas of the sine table (the series,
// the argument of a row, the quotient that counts the rows, the error column) as the table
// computes them in long double. Each 20 bytes of input are one case; a shorter tail is filled up
// with zero bytes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz.h"
#include "reference/extended.h"
#include "sinetable/extended.h"
#include "sinetable/table.h"

#if !SMALLTOOLS_X87_LONG_DOUBLE
#error \
    "the software extended type is fuzzed against long double where long double is the x87 format"
#endif

namespace {

using reference::Long;
using reference::QuietFloat;
using reference::Show;
using reference::Soft;

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

// A value of the format from ten bytes, in its canonical encoding: the integer bit set exactly
// when the exponent field is not 0. The other encodings (unnormals, pseudo-denormals) are never
// made by an operation of the format, so the table never meets them.
SoftExtended Operand(Bytes& in) {
  SoftExtended x;
  x.significand = in.Take32() | static_cast<uint64_t>(in.Take32()) << 32;
  x.sign_exponent = in.Take16();
  if ((x.sign_exponent & 0x7fff) == 0)
    x.significand &= ~kIntegerBit;
  else
    x.significand |= kIntegerBit;
  return x;
}

void Same(const std::string& ours, const std::string& x87, const std::string& what) {
  if (ours != x87)
    Differ("%s: SoftExtended gives %s, the x87 unit %s", what.c_str(), ours.c_str(), x87.c_str());
}

void CompareOperations(SoftExtended a, SoftExtended b) {
  const long double la = Long(a), lb = Long(b);
  const std::string operands = Show(a) + " and " + Show(b);
  Same(Show(a + b), Show(Soft(la + lb)), "the sum of " + operands);
  Same(Show(a - b), Show(Soft(la - lb)), "the difference of " + operands);
  Same(Show(a * b), Show(Soft(la * lb)), "the product of " + operands);
  Same(Show(a / b), Show(Soft(la / lb)), "the quotient of " + operands);
  Same(Show(RoundToFloat(a)), Show(static_cast<float>(la)), "float of " + Show(a));
  Same(Show(RoundToDouble(a)), Show(static_cast<double>(la)), "double of " + Show(a));
}

void CompareConversions(const uint8_t* bytes) {
  float f;
  double d;
  int32_t i;
  std::memcpy(&f, bytes, sizeof f);
  std::memcpy(&d, bytes, sizeof d);
  std::memcpy(&i, bytes + 8, sizeof i);
  Same(Show(SoftWiden(f)), Show(Soft(f)), "the float " + Show(f));
  Same(Show(SoftWiden(d)), Show(Soft(d)), "the double " + Show(d));
  Same(Show(SoftWiden(i)), Show(Soft(static_cast<long double>(i))),
       "the Integer " + std::to_string(i));
}

// The table's own functions compute in long double here; the same formulas in SoftExtended
// must give their very results.
void CompareTableFormulas(const uint8_t* bytes) {
  uint32_t words[4];
  std::memcpy(words, bytes, sizeof words);
  const float x = QuietFloat(words[0]), step = QuietFloat(words[1]), max = QuietFloat(words[2]);
  const auto i = static_cast<int32_t>(words[3]);

  const Row row = ComputeRow(i, x);
  const SoftExtended sx = SoftWiden(x);
  const float series = RoundToFloat(sx * sx * sx / SoftWiden(int32_t{-6}) + sx);
  Same(Show(series), Show(row.msin), "the series of " + Show(x));
  Same(Show(RoundToDouble(SoftWiden(row.csin) - SoftWiden(series))), Show(row.error),
       "the error at " + Show(x));

  Same(Show(RoundToFloat(SoftWiden(i) * SoftWiden(step) + sx)), Show(RegularX(i, x, step)),
       "row " + std::to_string(i) + " from " + Show(x) + " by " + Show(step));

  const long double quotient = (static_cast<long double>(max) - static_cast<long double>(x)) /
                               static_cast<long double>(step);
  Same(Show(RoundToDouble((SoftWiden(max) - sx) / SoftWiden(step))),
       Show(static_cast<double>(quotient)),
       "the steps from " + Show(x) + " to " + Show(max) + " by " + Show(step));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kCase = 20;
  for (std::size_t at = 0; at < size; at += kCase) {
    uint8_t bytes[kCase] = {};
    std::memcpy(bytes, data + at, size - at < kCase ? size - at : kCase);
    Bytes in{bytes, kCase};
    const SoftExtended a = Operand(in);
    const SoftExtended b = Operand(in);
    CompareOperations(a, b);
    CompareOperations(b, a);
    CompareConversions(bytes);
    CompareTableFormulas(bytes);
  }
  return 0;
}
