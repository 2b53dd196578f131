// Every entry of the table of row formatters, the fast "%.6f" of the sine table and its plain
// twin, against snprintf over millions of values: random doubles of every magnitude, every power
// of two, every exact tie of the sixth decimal around the ends of the fast paths' ranges, the
// doubles on either side of rounding boundaries, and the values that tables really print; and
// each entry's rows against snprintf of the whole row. Each entry runs natively where the build
// has it, and the int128 entry also through its emulated twin, in every build.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sinetable/fixed6.h"
#include "sinetable/fixed6_emulated.h"
#include "sinetable/fixed6_groups.h"
#include "sinetable/table.h"
#include "tests/entries.h"
#include "tests/table_contract.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where the fast paths of the int128 entry meet: below kTinyLimit the whole part is 0 and the
// decimals are rounded by a way of their own; from kWideLimit on FormatFixed6Wide writes the
// real, and from kPlainLimit on the plain twin.
constexpr double kTinyLimit = 0x1p-11;
constexpr double kWideLimit = 0x1p33;
constexpr double kPlainLimit = 0x1p64;

using Entry = table_contract::Tested<RowFormatter>;

table_contract::Table<RowFormatter> FormatterTable() {
  table_contract::Table<RowFormatter> table = {.name = "row formatters",
                                               .all = AllRowFormatters(),
                                               .usable = UsableRowFormatters(),
                                               .chosen = &ChosenRowFormatter(),
                                               .twins = RowFormatterTwins(),
                                               .chosen_while_compiling = true};
  return table;
}

// Every entry of the table natively where this build runs it, and the emulated twin, which
// stands in for the int128 entry where the build has no 128-bit integers; an entry that is
// neither is untested.
std::vector<Entry> Entries() { return table_contract::TestedEntries(FormatterTable()); }

std::string EntryName(const testing::TestParamInfo<Entry>& info) {
  return table_contract::TestedName(info);
}

// The fixture of the tests per entry: each fails at once on an entry that does not run here.
class PerEntry : public table_contract::PerEntry<RowFormatter> {
 protected:
  const RowFormatter& Formatter() const { return TestedEntry(); }
};

class Fixed6 : public PerEntry {
 protected:
  std::string Format(double value) const {
    char buf[kMaxFixed6Length + 1];
    return std::string(buf, Formatter().real(buf, value));
  }

  // Compares the formatter with snprintf on every value, and stops at the first that differs.
  void ExpectPrintf(const std::vector<double>& values) const {
    char expected[kMaxFixed6Length + 1];
    char buf[kMaxFixed6Length + 1];
    for (const double v : values) {
      const int length = std::snprintf(expected, sizeof expected, "%.6f", v);
      ASSERT_EQ(std::string(buf, Formatter().real(buf, v)),
                std::string(expected, static_cast<std::size_t>(length)))
          << std::hexfloat << v;
    }
  }
};

TEST_P(Fixed6, WritesWhatPrintfWrites) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      {-1e-300, "-0.000000"},  // a negative value that rounds to zero keeps its sign
      {1.0, "1.000000"},
      {-2.5, "-2.500000"},
      {0.0078125, "0.007812"},  // 1/128, an exact tie: to the even digit, down
      {0.0234375, "0.023438"},  // 3/128, an exact tie: to the even digit, up
      {-0.0390625, "-0.039062"},
      {0.000000499999, "0.000000"},
      {0.0000005000001, "0.000001"},
      {0x1.0c6f7a0b5ed8dp-21, "0.000000"},  // the double nearest 5e-7, just below it
      {0x1.0c6f7a0b5ed8ep-21, "0.000001"},  // the next one, above it
      {0x1.fffffffffffffp-12, "0.000488"},  // the last double below kTinyLimit
      {kTinyLimit, "0.000488"},
      {-0x1.ff2e48e8a71dep-12, "-0.000487"},  // 0.0004875, a little below the half-way point
      {0x1.001d5c31593e6p-11, "0.000489"},    // 0.0004885, past kTinyLimit, a little above it
      {0.9999994999, "0.999999"},
      {0.9999995, "1.000000"},  // the double lies just above the half-way point: a carry
      {999999.9999996, "1000000.000000"},
      {999999999.9999996, "1000000000.000000"},      // a carry into a tenth digit
      {0x1.fffffffffffffp+31, "4294967296.000000"},  // a carry to 2^32
      {0x1.fffffffffffffp+32, "8589934591.999999"},  // the last double below 2^33
      {kWideLimit, "8589934592.000000"},
      {-kWideLimit - 0.5, "-8589934592.500000"},
      {kWideLimit + 1 / 128.0, "8589934592.007812"},  // exact ties past 2^33, to the even digit
      {-kWideLimit - 3 / 128.0, "-8589934592.023438"},
      {0x1p45 + 3 / 128.0, "35184372088832.023438"},
      {0x1p52 - 0.5, "4503599627370495.500000"},  // the last double with a fraction
      {0x1p52, "4503599627370496.000000"},
      {0x1p53 - 1, "9007199254740991.000000"},
      {0x1p53, "9007199254740992.000000"},
      {-0x1p63, "-9223372036854775808.000000"},
      {0x1.fffffffffffffp+63, "18446744073709549568.000000"},  // the last double below 2^64
      {kPlainLimit, "18446744073709551616.000000"},
      {-kPlainLimit, "-18446744073709551616.000000"},
      {1e20, "100000000000000000000.000000"},
      {std::numeric_limits<double>::denorm_min(), "0.000000"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
      {-kNaN, "-nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value), c.text) << std::hexfloat << c.value;
}

TEST_P(Fixed6, TheLongestTextFits) {
  EXPECT_EQ(Format(-std::numeric_limits<double>::max()).size(), kMaxFixed6Length);
  ExpectPrintf({std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()});
}

// Random bit patterns: every exponent alike, so mostly values far from the fast paths, and
// random significands under every exponent from 2^-80 to 2^70, across the ranges of the fast
// paths and past their ends.
TEST_P(Fixed6, AgreesWithPrintfOnRandomDoublesOfEveryMagnitude) {
  std::mt19937_64 rng(1);
  std::vector<double> values;
  for (int n = 0; n < 500000; ++n) values.push_back(std::bit_cast<double>(rng()));
  ExpectPrintf(values);

  std::uniform_int_distribution<int> exponent(-80, 70);
  for (int round = 0; round < 8; ++round) {
    values.clear();
    for (int n = 0; n < 1000000; ++n) {
      const uint64_t significand = rng() >> 12;
      const double unit = std::bit_cast<double>((uint64_t{1023} << 52) | significand);  // in [1, 2)
      const double v = std::ldexp(unit, exponent(rng));
      values.push_back(rng() & 1 ? -v : v);
    }
    ExpectPrintf(values);
  }
}

// Every exact tie of the sixth decimal lies on an odd multiple of 2^-7: those in [0, 2^12), in
// the 2^12 on either side of 2^33, and in the last 2^12 below 2^46, above which no double has a
// seventh binary place, with the doubles next to each of them, of both signs.
TEST_P(Fixed6, AgreesWithPrintfOnEveryTieAroundTheEndsOfTheFastRanges) {
  std::vector<double> values;
  const auto add = [&values](double tie) {
    for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, kInf)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  };
  for (int64_t odd = 1; odd < (int64_t{1} << 19); odd += 2)
    add(std::ldexp(static_cast<double>(odd), -7));
  const int64_t limit = int64_t{1} << 40;  // 2^33 in units of 2^-7
  for (int64_t odd = limit - (int64_t{1} << 19) + 1; odd < limit + (int64_t{1} << 19); odd += 2)
    add(std::ldexp(static_cast<double>(odd), -7));
  const int64_t last = int64_t{1} << 53;  // 2^46 in units of 2^-7
  for (int64_t odd = last - (int64_t{1} << 19) + 1; odd < last; odd += 2)
    add(std::ldexp(static_cast<double>(odd), -7));
  ExpectPrintf(values);
}

// Every power of two a double holds, from the smallest subnormal to 2^1023, and the doubles on
// either side, of both signs: every exponent at which the fast paths change their arithmetic,
// 2^-11, 2^33, 2^52 and 2^64, among them.
TEST_P(Fixed6, AgreesWithPrintfAtEveryPowerOfTwo) {
  std::vector<double> values;
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, kInf)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  ExpectPrintf(values);
}

// The hard cases for rounding that are not ties: the doubles nearest to a half-way point
// (n + 1/2) / 10^6 and their neighbours, for every n below 2000, all of those below kTinyLimit
// and the first 1500 above it among them, and for random n of every size in the fast ranges, the
// ones where the rounding carries into the whole part (n + 1/2 = k * 10^6 - 1/2) among them.
TEST_P(Fixed6, AgreesWithPrintfNextToEveryKindOfRoundingBoundary) {
  std::mt19937_64 rng(2);
  std::vector<double> values;
  const auto around = [&values](double boundary) {
    double v = boundary;
    for (int step = 0; step < 3; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 7; ++step, v = std::nextafter(v, kInf)) values.push_back(v);
  };
  for (int n = 0; n < 2000; ++n) around((n + 0.5) / 1e6);
  for (int n = 0; n < 300000; ++n) {
    const int digits = static_cast<int>(rng() % 16);  // n of 1 to 16 digits
    uint64_t scale = 1;
    for (int d = 0; d < digits; ++d) scale *= 10;
    const uint64_t whole = rng() % scale;
    around((static_cast<double>(whole) + 0.5) / 1e6);
    around(static_cast<double>(rng() % 8589934) + 0.9999995);
  }
  ExpectPrintf(values);
}

// Around every power of ten up to 10^20, where the whole part gains a digit, its groups of
// three a group and its chunks of nine a chunk: the power itself, the doubles next to it, and
// values that round up to it, where a double has the digits for them.
TEST_P(Fixed6, AgreesWithPrintfAtEveryLengthOfTheWholePart) {
  std::vector<double> values;
  for (double power = 1; power <= 1e20; power *= 10) {
    for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, kInf),
                           power - 0.5, power + 0.5, power - 0.0000004, power - 0.0000006}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  ExpectPrintf(values);
}

// The values the table prints: x, the library sine, the series and their difference on every
// row of a few tables, the million-row one among them.
TEST_P(Fixed6, AgreesWithPrintfOnTheValuesOfRealTables) {
  struct Table {
    float min, max, step;
  } tables[] = {{0, 1000, 0.001f}, {-1, 1, 2e-6f}, {-4e4f, 4e4f, 0.37f}, {1e7f, 1.1e7f, 3}};
  for (const Table& t : tables) {
    SCOPED_TRACE(std::to_string(t.min) + " " + std::to_string(t.max) + " " +
                 std::to_string(t.step));
    const LastIndex last = FindLastIndex(t.min, t.max, t.step);
    ASSERT_EQ(last.refusal, nullptr);
    std::vector<double> values;
    for (int32_t i = 0; i <= last.k; ++i) {
      const Row row = ComputeRow(i, RegularX(i, t.min, t.step));
      values.insert(values.end(), {static_cast<double>(row.x), row.csin,
                                   static_cast<double>(row.msin), row.error});
    }
    ExpectPrintf(values);
  }
}

// The index of a row: every count of digits, and of groups of three, with both signs, next to
// every power of ten and at both ends of the range, then random numbers of every length.
TEST(FormatInteger, AgreesWithPrintf) {
  std::vector<int32_t> values = {0, INT32_MIN, INT32_MIN + 1, INT32_MAX};
  for (int64_t power = 1; power <= INT32_MAX; power *= 10) {
    for (const int64_t v : {power - 1, power, power + 1}) {
      values.push_back(static_cast<int32_t>(v));
      values.push_back(static_cast<int32_t>(-v));
    }
  }
  std::mt19937 rng(3);
  for (int n = 0; n < 1000000; ++n) values.push_back(static_cast<int32_t>(rng()) >> (rng() % 32));
  for (const int32_t v : values) {
    char expected[16];
    const int length = std::snprintf(expected, sizeof expected, "%d", v);
    // Exactly the room it may use, so that the address sanitizer sees a byte more.
    char text[kIntegerRoom];
    ASSERT_EQ(std::string(text, FormatInteger(text, v)),
              std::string(expected, static_cast<std::size_t>(length)));
  }
}

// The decimal text of the whole parts: every number below 10^6, so every leading group before
// every inner group, and the numbers next to every power of ten and at the top of 64 bits, where
// the leading group changes its length and the chunks of nine digits their count.
TEST(Fixed6PutWhole, AgreesWithPrintf) {
  std::vector<uint64_t> values;
  for (uint64_t v = 0; v < 1000000; ++v) values.push_back(v);
  for (uint64_t power = 1000000; power <= UINT64_MAX / 10; power *= 10) {
    for (const uint64_t v : {power - 1, power, power + 1, 2 * power - 1, 10 * power - 1})
      values.push_back(v);
  }
  values.insert(values.end(), {UINT64_MAX / 10 * 10, UINT64_MAX - 1, UINT64_MAX});
  for (const uint64_t v : values) {
    char expected[24];
    const int length =
        std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(v));
    // Twenty digits and the byte past them that the last group's store writes.
    char text[20 + 1];
    ASSERT_EQ(std::string(text, Fixed6PutWhole(text, v)),
              std::string(expected, static_cast<std::size_t>(length)));
  }
}

// What the row template gives for an index and four reals.
std::string PrintfRow(int32_t index, const double (&values)[4]) {
  char text[kMaxFixed6RowLength + 2];
  const int length = std::snprintf(text, sizeof text, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", index,
                                   values[0], values[1], values[2], values[3]);
  return std::string(text, static_cast<std::size_t>(length));
}

class Fixed6Row : public PerEntry {
 protected:
  std::string FormattedRow(int32_t index, const double (&values)[4]) const {
    // Exactly the room it may use, so that the address sanitizer sees a byte more.
    char text[kMaxFixed6RowLength];
    return std::string(text,
                       Formatter().row(text, index, values[0], values[1], values[2], values[3]));
  }
};

// The values where a row's text is hardest to get right: signs of zero, ties and the values next
// to them, carries into the whole part and across each power of ten, the whole part of every
// length, both ends of the range of each fast path, and what lies beyond them.
std::vector<double> HardValues() {
  std::vector<double> values = {0.0,
                                std::numeric_limits<double>::denorm_min(),
                                1e-300,
                                4.999999e-7,
                                5e-7,
                                0.0000015,
                                0x1.fffffffffffffp-12,
                                kTinyLimit,
                                0x1.ff2e48e8a71dep-12,
                                0.0078125,
                                0.0234375,
                                0.5,
                                0.9999994999,
                                0.9999995,
                                1.0,
                                2.5,
                                999999.9999996,
                                999999999.9999996,
                                0x1.fffffffffffffp+31,
                                1048576.0 + 3 / 128.0,
                                0x1.fffffffffffffp+32,
                                kWideLimit,
                                kWideLimit + 0.5,
                                kWideLimit + 3 / 128.0,
                                0x1p45 + 1 / 128.0,
                                0x1p52 - 0.5,
                                0x1p53 - 1,
                                0x1p53,
                                -166665175129128960.0,
                                0x1p63,
                                0x1.fffffffffffffp+63,
                                kPlainLimit,
                                1e20,
                                std::numeric_limits<double>::max(),
                                kInf,
                                kNaN};
  for (double power = 10; power <= 1e19; power *= 10) {
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(power - 0.0000004);
    values.push_back(power - 0.0000006);
  }
  const std::size_t positive = values.size();
  for (std::size_t v = 0; v < positive; ++v) values.push_back(-values[v]);
  return values;
}

// Every ordered pair of hard values side by side in every pair of neighbouring columns, the
// other columns and the index taken in turn from the same lists, so that each value follows and
// precedes every other, the plain twin's included.
TEST_P(Fixed6Row, AgreesWithPrintfOnRowsOfHardValues) {
  const std::vector<double> hard = HardValues();
  const int32_t indices[] = {0, -1, 7, 10, 999, 1000, 999999, -1000000, INT32_MAX, INT32_MIN};
  std::size_t turn = 0;
  for (int column = 0; column < 3; ++column) {
    for (const double a : hard) {
      for (const double b : hard) {
        double values[4];
        for (int c = 0; c < 4; ++c)
          values[c] = hard[(turn + 5 * static_cast<std::size_t>(c)) % hard.size()];
        values[column] = a;
        values[column + 1] = b;
        const int32_t index = indices[turn % std::size(indices)];
        ++turn;
        ASSERT_EQ(FormattedRow(index, values), PrintfRow(index, values))
            << std::hexfloat << a << " " << b << " in columns " << column << " and " << column + 1;
      }
    }
  }
}

// Random rows: each real of random sign and significand under an exponent from 2^-30 to 2^66,
// across the ranges that are rounded without the plain twin and past their ends; now and then a
// random bit pattern, the double nearest to a rounding boundary, an exact tie or a value of the
// size of a sine; and a random index.
TEST_P(Fixed6Row, AgreesWithPrintfOnRandomRows) {
  std::mt19937_64 rng(4);
  std::uniform_int_distribution<int> exponent(-30, 66);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const auto real = [&]() {
    switch (rng() % 8) {
      case 0:
        return std::bit_cast<double>(rng());
      case 1: {
        uint64_t scale = 1;
        for (int digits = static_cast<int>(rng() % 20); digits > 0; --digits) scale *= 10;
        return (static_cast<double>(rng() % scale) + 0.5) / 1e6;
      }
      case 2:
        return unit(rng);
      case 3:  // an exact tie of the sixth decimal while the odd number fits 53 bits
        return std::ldexp(static_cast<double>((rng() >> (rng() % 64)) | 1), -7);
      default: {
        const double v = std::ldexp(std::bit_cast<double>((uint64_t{1023} << 52) | (rng() >> 12)),
                                    exponent(rng));
        return rng() & 1 ? -v : v;
      }
    }
  };
  for (int n = 0; n < 500000; ++n) {
    const double values[4] = {real(), real(), real(), real()};
    const auto index = static_cast<int32_t>(rng()) >> (rng() % 32);
    ASSERT_EQ(FormattedRow(index, values), PrintfRow(index, values))
        << index << std::hexfloat << " " << values[0] << " " << values[1] << " " << values[2] << " "
        << values[3];
  }
}

INSTANTIATE_TEST_SUITE_P(RowFormatters, Fixed6, testing::ValuesIn(Entries()), EntryName);
INSTANTIATE_TEST_SUITE_P(RowFormatters, Fixed6Row, testing::ValuesIn(Entries()), EntryName);

// The programs write their rows with the first entry that the build can run, the plain one is
// last, and every entry of the table runs in the tests above: natively where the build has it,
// else through its emulated twin. The int128 entry is a fact of the build, not of the processor:
// a build without 128-bit integers, such as an i386 one, writes its rows with the plain entry.
// An entry that runs neither way fails here rather than go untested in silence.
TEST(RowFormattersTable, HoldsTheContractOfATable) {
  table_contract::Check(FormatterTable());
  EXPECT_STREQ(ChosenRowFormatter().name, Fixed6Formatter::kName);
  EXPECT_EQ(ChosenRowFormatter().row, &Fixed6Formatter::Row);
  EXPECT_EQ(ChosenRowFormatter().real, &Fixed6Formatter::Real);
  EXPECT_STREQ(AllRowFormatters().back()->name, "plain");
  for (const RowFormatter* entry : UsableRowFormatters()) {
    EXPECT_NE(entry->real, nullptr) << entry->name;
    EXPECT_NE(entry->row, nullptr) << entry->name;
  }
}

}  // namespace
