// The software extended type against the x87 unit: the same bits for every operation the sine
// table uses, over the hard cases and, where long double is the x87 format, over millions of
// random operands.
#include "sinetable/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "reference/extended.h"

namespace {

using reference::QuietFloat;
using reference::Show;

constexpr uint64_t kOne = uint64_t{1} << 63;  // the integer bit alone
constexpr uint64_t kAllOnes = ~uint64_t{0};

// The parameters come in the order the value reads, sign and exponent first, while the struct is
// initialised with the significand first. Nothing is normalised, so the caller must give the
// integer bit itself. Ext(0xbfff, kOne) is -1: the sign bit 0x8000, the biased exponent 0x3fff and
// a significand of 1.
SoftExtended Ext(uint16_t sign_exponent, uint64_t significand) {
  return {significand, sign_exponent};
}

// The operation op of either type, SoftExtended or long double.
template <typename T>
T Apply(char op, T a, T b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      // Division has no label of its own, so a character other than the three above divides as
      // well.
      return a / b;
  }
}

// The results below follow from the definition of the format: 64 significand bits, rounding
// to nearest with ties to even, an exponent biased by 16383, subnormals below 2^-16382.
TEST(SoftExtended, GivesTheRoundedResultOnTheHardCases) {
  const SoftExtended one = Ext(0x3fff, kOne);
  const SoftExtended half_ulp = Ext(0x3fff - 64, kOne);  // 2^-64, half the spacing above 1
  const SoftExtended below_two = Ext(0x3fff, kAllOnes);  // 2 - 2^-63, the largest below 2
  // Exponent field 1 with the integer bit set is 2^-16382. Field 0 has the same scale but lacks
  // the integer bit, which is why kOne - 1 plus 1 in field 0 carries exactly into this value.
  const SoftExtended min_normal = Ext(0x0001, kOne);
  const SoftExtended max_finite = Ext(0x7ffe, kAllOnes);
  const SoftExtended inf = Ext(0x7fff, kOne);
  // The result of an invalid operation such as inf - inf: negative, with the integer bit and the
  // quiet bit below it set and no payload.
  const SoftExtended default_nan = Ext(0xffff, kOne | kOne >> 1);
  // Two rows traced. For 1/3 the divisor 0x4000 with significand 1.5 is 3; the quotient 1.333 *
  // 2^-2 has field 0x3ffd, and its endless bits 1010... are cut after ...aaaa with more than half
  // a unit left over, so the last digit becomes b. In the near cancellation, (1 + 5 * 2^-63) - 1
  // is 5 * 2^-63, or 1.25 * 2^-61, hence field 0x3fff - 63 + 2 and significand kOne | kOne >> 2.
  struct Case {
    const char* what;
    char op;
    SoftExtended a, b, expected;
  } cases[] = {
      {"a tie rounds to the even 1", '+', one, half_ulp, one},
      {"a tie rounds up to even", '+', Ext(0x3fff, kOne | 1), half_ulp, Ext(0x3fff, kOne | 2)},
      {"just above a tie rounds up", '+', one, Ext(0x3fff - 64, kOne | 1), Ext(0x3fff, kOne | 1)},
      {"far below half an ulp changes nothing", '+', one, Ext(0x3fff - 200, kOne), one},
      {"a carry out of the significand", '+', below_two, Ext(0x3fff - 63, kOne), Ext(0x4000, kOne)},
      {"a tie that carries out", '+', below_two, half_ulp, Ext(0x4000, kOne)},
      {"a borrow that renormalises", '-', one, half_ulp, Ext(0x3ffe, kAllOnes)},
      {"a tie below 1 rounds to the even 1", '-', one, Ext(0x3fff - 65, kOne), one},
      {"exact cancellation is +0", '-', below_two, below_two, Ext(0x0000, 0)},
      {"exact cancellation of opposite signs is +0", '+', Ext(0xbfff, kOne), one, Ext(0x0000, 0)},
      {"-0 + -0 is -0", '+', Ext(0x8000, 0), Ext(0x8000, 0), Ext(0x8000, 0)},
      {"-0 - +0 is -0", '-', Ext(0x8000, 0), Ext(0x0000, 0), Ext(0x8000, 0)},
      {"+0 - +0 is +0", '-', Ext(0x0000, 0), Ext(0x0000, 0), Ext(0x0000, 0)},
      {"near cancellation is exact", '-', Ext(0x3fff, kOne | 5), one,
       Ext(0x3fff - 63 + 2, kOne | kOne >> 2)},
      {"a square just below 4", '*', below_two, below_two, Ext(0x4000, kAllOnes - 1)},
      {"a product that is a tie rounds up to even", '*', Ext(0x3fff, kOne | 1),
       Ext(0x3fff, kOne | kOne >> 1), Ext(0x3fff, kOne | kOne >> 1 | 2)},
      {"1/3", '/', one, Ext(0x4000, kOne | kOne >> 1), Ext(0x3ffd, 0xaaaaaaaaaaaaaaab)},
      {"2/3", '/', Ext(0x4000, kOne), Ext(0x4000, kOne | kOne >> 1),
       Ext(0x3ffe, 0xaaaaaaaaaaaaaaab)},
      {"1/-6", '/', one, Ext(0xc001, kOne | kOne >> 1), Ext(0xbffc, 0xaaaaaaaaaaaaaaab)},
      {"an exact quotient", '/', Ext(0x4001, kOne | kOne >> 2), Ext(0x4000, kOne | kOne >> 2),
       Ext(0x4000, kOne)},
      {"half the smallest normal is subnormal", '*', min_normal, Ext(0x3ffe, kOne),
       Ext(0x0000, kOne >> 1)},
      {"a subnormal tie rounds to even", '*', Ext(0x0000, 3), Ext(0x3ffe, kOne), Ext(0x0000, 2)},
      {"below half the smallest subnormal is 0", '*', Ext(0x0000, 1), Ext(0x3ffd, kOne),
       Ext(0x0000, 0)},
      {"subnormal sums are exact", '+', Ext(0x0000, 5), Ext(0x0000, 7), Ext(0x0000, 12)},
      {"a subnormal sum that becomes normal", '+', Ext(0x0000, kOne - 1), Ext(0x0000, 1),
       min_normal},
      {"overflow is infinite", '*', max_finite, Ext(0x4000, kOne), inf},
      {"a division by zero is infinite", '/', Ext(0xbfff, kOne), Ext(0x0000, 0), Ext(0xffff, kOne)},
      {"inf - inf", '-', inf, inf, default_nan},
      {"0 * inf", '*', Ext(0x0000, 0), inf, default_nan},
      {"0 / 0", '/', Ext(0x8000, 0), Ext(0x0000, 0), default_nan},
      {"a not-a-number operand is kept", '+', one, Ext(0x7fff, kOne | kOne >> 1 | 7),
       Ext(0x7fff, kOne | kOne >> 1 | 7)},
      {"the larger significand wins", '*', Ext(0xffff, kOne | kOne >> 1 | 9),
       Ext(0x7fff, kOne | kOne >> 1 | 8), Ext(0xffff, kOne | kOne >> 1 | 9)},
      {"a tie goes to the positive one", '-', Ext(0xffff, kOne | kOne >> 1),
       Ext(0x7fff, kOne | kOne >> 1), Ext(0x7fff, kOne | kOne >> 1)},
      {"a signalling operand is made quiet", '/', Ext(0x7fff, kOne | 1), one,
       Ext(0x7fff, kOne | kOne >> 1 | 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(Apply(c.op, c.a, c.b)), Show(c.expected));
  }
}

// Widening needs no rounding, as 64 significand bits and a 15-bit exponent hold every float,
// double and int32_t. Narrowing must round once, at the last place the target has at that
// magnitude: rounding to 24 or 53 bits first and again for a subnormal could turn a near tie into
// a tie.
TEST(SoftExtended, ConvertsExactlyAndRoundsOnceToFloatAndDouble) {
  const float float_min = std::numeric_limits<float>::min();
  const float float_tiny = std::numeric_limits<float>::denorm_min();
  const float float_max = std::numeric_limits<float>::max();
  const double double_tiny = std::numeric_limits<double>::denorm_min();

  // A float subnormal becomes a normal extended value: the single bit of 2^-149 moves up to the
  // integer bit and the exponent makes up for it.
  EXPECT_EQ(Show(SoftWiden(float_tiny)), Show(Ext(0x3fff - 149, kOne)));
  // The largest subnormal, negated: 2^-126 - 2^-149 is 23 ones with the highest at 2^-127, so 64 -
  // 23 = 41 zeros follow them.
  EXPECT_EQ(Show(SoftWiden(-float_min + float_tiny)), Show(Ext(0xbfff - 127, kAllOnes << 41)));
  EXPECT_EQ(Show(SoftWiden(-0.0f)), Show(Ext(0x8000, 0)));
  EXPECT_EQ(Show(SoftWiden(double_tiny)), Show(Ext(0x3fff - 1074, kOne)));
  // A signalling float with payload 1. Bit 0 of a float lands on bit 63 - 23 = 40 of the
  // significand, and the quiet bit is added.
  EXPECT_EQ(Show(SoftWiden(std::bit_cast<float>(0x7f800001u))),
            Show(Ext(0x7fff, kOne | kOne >> 1 | uint64_t{1} << 40)));
  // The magnitude 2^31 does not fit in an int32_t, so negating the argument in its own type would
  // overflow. The field is 0x3fff + 31 = 0x401e, with the sign 0xc01e.
  EXPECT_EQ(Show(SoftWiden(INT32_MIN)), Show(Ext(0xc01e, kOne)));
  EXPECT_EQ(Show(SoftWiden(INT32_MAX)), Show(Ext(0x401d, kAllOnes << 33)));
  EXPECT_EQ(Show(SoftWiden(int32_t{0})), Show(Ext(0x0000, 0)));

  // A float keeps the significand down to kOne >> 23, so kOne >> 24 alone is the tie. At the top,
  // 25 ones at 2^127 make 2^128 - 2^103, halfway between the largest float and 2^128, and the tie
  // goes to infinity. Below 2^-126 the spacing stays 2^-149, so fewer bits are kept and 2^-150 is
  // a tie with 0.
  struct FloatCase {
    const char* what;
    SoftExtended x;
    float expected;
  } floats[] = {
      {"a tie rounds to the even 1", Ext(0x3fff, kOne | kOne >> 24), 1.0f},
      {"a tie rounds up to even", Ext(0x3fff, kOne | kOne >> 23 | kOne >> 24), 1.0f + 2 * 0x1p-23f},
      {"just above a tie rounds up", Ext(0x3fff, kOne | kOne >> 24 | 1), 1.0f + 0x1p-23f},
      {"half the smallest subnormal rounds to even 0", Ext(0x3fff - 150, kOne), 0.0f},
      {"just above it rounds up", Ext(0x3fff - 150, kOne | 1), float_tiny},
      {"3/4 of the smallest subnormal", Ext(0xbfff - 150, kOne | kOne >> 1), -float_tiny},
      {"just below the smallest normal", Ext(0x3fff - 127, kAllOnes), float_min},
      {"a tie between the largest subnormal and the smallest normal",
       Ext(0x3fff - 127, kAllOnes << 40), float_min},
      {"a tie above the largest float overflows", Ext(0x3fff + 127, kAllOnes << 39),
       std::numeric_limits<float>::infinity()},
      {"below that tie it stays finite", Ext(0x3fff + 127, (kAllOnes << 40) | ((kOne >> 24) - 1)),
       float_max},
      {"no exponent range of its own survives", Ext(0x0001, kOne), 0.0f},
  };
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(c.what);
    // Comparing the floats with == would take -0 for +0 and find a not-a-number unequal to itself.
    EXPECT_EQ(Show(RoundToFloat(c.x)), Show(c.expected));
  }
  // Here the last kept bit is kOne >> 52 and the tie kOne >> 53. In the subnormal tie, 1.75 *
  // 2^-1073 is 3.5 times the smallest subnormal, and of 3 and 4 the even one is 4.
  struct DoubleCase {
    const char* what;
    SoftExtended x;
    double expected;
  } doubles[] = {
      {"a tie rounds to the even 1", Ext(0x3fff, kOne | kOne >> 53), 1.0},
      {"a tie rounds up to even", Ext(0xbfff, kOne | kOne >> 52 | kOne >> 53), -1.0 - 2 * 0x1p-52},
      {"half the smallest subnormal rounds to even 0", Ext(0x3fff - 1075, kOne), 0.0},
      {"just above it rounds up", Ext(0x3fff - 1075, kOne | 1), double_tiny},
      {"a subnormal tie rounds to even", Ext(0x3fff - 1073, kOne | kOne >> 1 | kOne >> 2),
       4 * double_tiny},
      {"overflow", Ext(0x3fff + 1024, kOne), std::numeric_limits<double>::infinity()},
  };
  for (const DoubleCase& c : doubles) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(RoundToDouble(c.x)), Show(c.expected));
  }
  // A not-a-number keeps its sign and its leading payload bits, and is quiet.
  EXPECT_EQ(Show(RoundToFloat(Ext(0xffff, kOne | 0x2345ull << 40))),
            Show(std::bit_cast<float>(0xffc02345u)));
  // The lowest fraction bit of a double lies at bit 63 - 52 = 11 of the significand, hence the
  // shift. The operand is signalling, and the added quiet bit turns 0x7ff0 into 0x7ff8.
  EXPECT_EQ(Show(RoundToDouble(Ext(0x7fff, kOne | 0x2345ull << 11))),
            Show(std::bit_cast<double>(0x7ff8000000002345ull)));
}

// The software type against the x87 unit, where long double is its format. Elsewhere there is no
// such unit to hold it to, and no test of it skips: the hard cases above and the tables compared
// with an x86-64 build stand for it.
#if SMALLTOOLS_X87_LONG_DOUBLE

using reference::Long;
using reference::Soft;

// Operands that reach every path: any exponent, or one close to the other operand's, or one
// near either end of the range; significands at random or with runs of ones and zeros that
// put ties, carries and cancellations within reach.
class Operands {
 public:
  // A fixed seed repeats the operands from run to run of one build. Another compiler or standard
  // library may draw others, since several calls below draw twice within one expression, in an
  // unspecified order.
  explicit Operands(uint64_t seed) : gen_(seed) {}

  // The integer bit is set in each case; Make clears it again where the exponent field is 0.
  uint64_t Significand() {
    switch (Pick(4)) {
      case 0:
        return bits_(gen_) | kOne;
      case 1:
        return kOne | (bits_(gen_) & Mask(Pick(64)));  // zeros, then low bits
      case 2:
        return ~(bits_(gen_) & Mask(Pick(64))) | kOne;  // ones, then low bits
      default:
        // Two or three bits set: the integer bit, one at 0 to 62 and, half the time, bit 0. A lone
        // bit far down makes ties, and bit 0 pushes them just off the tie.
        return kOne | (uint64_t{1} << Pick(63)) | (Pick(2) ? 0 : 1);
    }
  }

  SoftExtended Any() {
    const int field = static_cast<int>(Pick(0x7fff + 1));
    return Make(field, Significand());
  }

  // An operand whose exponent lies within a few bit positions of a's.
  SoftExtended Near(SoftExtended a) {
    // The distance runs from -70 to 70, a little more than the 64 bits of a significand, so the
    // smaller operand may overlap the larger one, touch only its rounding or lie wholly below it.
    const int field = (a.sign_exponent & 0x7fff) + static_cast<int>(Pick(141)) - 70;
    // A field past the end is pulled back to the largest finite exponent, but exactly 0x7fff is
    // kept and gives an infinity or a not-a-number.
    return Make(field < 0 ? 0 : field > 0x7fff ? 0x7ffe : field, Significand());
  }

  // An operand near the top or the bottom of the range, or a special value.
  SoftExtended Edge() {
    switch (Pick(5)) {
      case 0:
        return Make(static_cast<int>(Pick(70)), Significand());
      case 1:
        return Make(0x7ffe - static_cast<int>(Pick(70)), Significand());
      case 2:
        // Subnormals of every length: the shift of 0 to 63 sets how many leading zeros there are.
        // A shift of 0 relies on Make to drop the integer bit, and kOne unshifted becomes zero.
        return Make(0, Significand() >> Pick(64));
      case 3:  // infinite, signalling or quiet
        switch (Pick(4)) {
          case 0:
            return Make(0x7fff, kOne);
          case 1:
            // Shifting by at least 2 keeps the random bits off the integer and quiet bits, so the
            // value is signalling. The final 1 keeps the fraction from being 0, which would mean
            // infinity.
            return Make(0x7fff, kOne | bits_(gen_) >> (2 + Pick(62)) | 1);
          default:
            return Make(0x7fff, kOne | kOne >> 1 | bits_(gen_) >> Pick(64));
        }
      default:
        // Magnitudes from 2^-32 to just below 2^32, so that ordinary values meet the extreme ones
        // too.
        return Make(0x3fff + static_cast<int>(Pick(64)) - 32, Significand());
    }
  }

  // Gives 0 to n - 1, and n must not be 0. The distribution is default constructed and so covers
  // all 64 bits.
  uint64_t Pick(uint64_t n) { return bits_(gen_) % n; }
  uint64_t Bits() { return bits_(gen_); }

 private:
  // The n lowest bits, for n up to 64. Zero is handled apart because a shift by 64 is undefined.
  static uint64_t Mask(uint64_t n) { return n == 0 ? 0 : kAllOnes >> (64 - n); }

  // A canonical encoding: the integer bit is set exactly when the exponent field is not 0,
  // and the infinity and not-a-number encodings have it too.
  SoftExtended Make(int field, uint64_t significand) {
    const uint16_t sign = Pick(2) ? 0x8000 : 0;
    if (field == 0)
      significand &= ~kOne;
    else
      significand |= kOne;
    // The field must lie in 0 to 0x7fff, or it would run into the sign bit. The sign is random for
    // zeros, infinities and not-a-numbers as well.
    return {significand, static_cast<uint16_t>(sign | field)};
  }

  std::mt19937_64 gen_;
  std::uniform_int_distribution<uint64_t> bits_;
};

TEST(SoftExtended, AgreesWithTheX87UnitOnRandomOperands) {
  Operands gen(11);
  for (int n = 0; n < 1500000; ++n) {
    // By n % 3 the pairs are any value with a near one, two edge values, and an edge value with a
    // near one.
    SoftExtended a = n % 3 == 0 ? gen.Any() : gen.Edge();
    SoftExtended b = n % 3 == 1 ? gen.Edge() : gen.Near(a);
    // Near is drawn from a, so without the swap the derived operand would always be the subtrahend
    // and the divisor.
    if (n & 1) std::swap(a, b);
    for (const char op : {'+', '-', '*', '/'}) {
      const SoftExtended soft = Apply(op, a, b);
      // The same bits go into long double, through the hardware operation and back, so both
      // results are compared in one form.
      const SoftExtended x87 = Soft(Apply(op, Long(a), Long(b)));
      ASSERT_EQ(Show(soft), Show(x87)) << Show(a) << " " << op << " " << Show(b);
    }
    ASSERT_EQ(Show(RoundToFloat(a)), Show(static_cast<float>(Long(a)))) << Show(a);
    ASSERT_EQ(Show(RoundToDouble(a)), Show(static_cast<double>(Long(a)))) << Show(a);
  }
}

TEST(SoftExtended, ConvertsAsTheX87UnitDoes) {
  Operands gen(12);
  for (int n = 0; n < 1000000; ++n) {
    const uint64_t bits = gen.Bits();
    // Float and double bit patterns of every kind; every fourth float is subnormal.
    const float f = std::bit_cast<float>(n % 4 ? static_cast<uint32_t>(bits)
                                               : static_cast<uint32_t>(bits) & 0x807fffff);
    // The mask clears the 11 exponent bits, which makes every fourth double subnormal or zero.
    const double d = std::bit_cast<double>(n % 4 ? bits : bits & 0x800fffffffffffff);
    // The shift of 0 to 31 spreads the integers over all magnitudes. It is done unsigned, so a
    // negative value comes only from a shift of 0.
    const int32_t i = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32) >> gen.Pick(32));
    ASSERT_EQ(Show(SoftWiden(f)), Show(Soft(f))) << Show(f);
    ASSERT_EQ(Show(SoftWiden(d)), Show(Soft(d))) << Show(d);
    ASSERT_EQ(Show(SoftWiden(i)), Show(Soft(static_cast<long double>(i)))) << i;
  }
  for (const int32_t i : {0, 1, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1})
    EXPECT_EQ(Show(SoftWiden(i)), Show(Soft(static_cast<long double>(i)))) << i;
}

// The very formulas of the table, for arguments of every size: the series, the argument of a
// row, the quotient that counts the rows and the error column.
TEST(SoftExtended, AgreesWithTheX87UnitOnTheTableFormulas) {
  Operands gen(13);
  for (int n = 0; n < 1000000; ++n) {
    const uint32_t bits = static_cast<uint32_t>(gen.Bits());
    // Any float, or one of the sizes that tables mostly have: from 2^-15 to 1, from 2 to 2^16.
    const float x = QuietFloat(n % 3 == 0   ? bits
                               : n % 3 == 1 ? (bits & 0x87ffffff) | 0x38000000
                                            : (bits & 0x87ffffff) | 0x40000000);
    const float y =
        std::bit_cast<float>((static_cast<uint32_t>(gen.Bits()) & 0x87ffffff) | 0x38000000);
    const float z = QuietFloat(static_cast<uint32_t>(gen.Bits()));
    const int32_t i = static_cast<int32_t>(gen.Pick(1u << 24));
    const double s = std::sin(static_cast<double>(x));

    const long double lx = x;
    const float series_x87 = static_cast<float>(lx * lx * lx / -6.0L + lx);
    const SoftExtended sx = SoftWiden(x);
    const float series_soft = RoundToFloat(sx * sx * sx / SoftWiden(int32_t{-6}) + sx);
    ASSERT_EQ(Show(series_soft), Show(series_x87)) << Show(x);

    const float arg_x87 =
        static_cast<float>(static_cast<long double>(i) * y + static_cast<long double>(x));
    ASSERT_EQ(Show(RoundToFloat(SoftWiden(i) * SoftWiden(y) + SoftWiden(x))), Show(arg_x87))
        << i << Show(y) << Show(x);

    const double quotient_x87 =
        static_cast<double>((static_cast<long double>(z) - lx) / static_cast<long double>(y));
    ASSERT_EQ(Show(RoundToDouble((SoftWiden(z) - sx) / SoftWiden(y))), Show(quotient_x87))
        << Show(z) << " " << Show(x) << " " << Show(y);

    const double error_x87 =
        static_cast<double>(static_cast<long double>(s) - static_cast<long double>(series_x87));
    ASSERT_EQ(Show(RoundToDouble(SoftWiden(s) - SoftWiden(series_soft))), Show(error_x87))
        << Show(x);
  }
}

#endif

}  // namespace
