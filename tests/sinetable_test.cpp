// The series, the rows, the last regular index and the writing of the sine table.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/program.h"
#include "sinetable/extended.h"
#include "sinetable/table.h"
#include "tests/entries.h"
#include "tests/table_contract.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What "%.6f" and the row template give, the reference for the fast formatting.
std::string Printf(double value) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.6f", value);
  return buf;
}

std::string PrintfRow(const Row& row) {
  char buf[2000];
  std::snprintf(buf, sizeof buf, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", row.i, static_cast<double>(row.x),
                row.csin, static_cast<double>(row.msin), row.error);
  return buf;
}

std::string Formatted(const Row& row) {
  char buf[kMaxRowLength];
  return std::string(buf, FormatRow(buf, row));
}

// i * step + min as single-precision arithmetic gives it, rounded after the product and again
// after the sum. Both are exact in double precision for the small i of the tests and are then
// rounded by a conversion, so that no contraction into a fused multiply-add can skip the first
// rounding.
float RoundedTwice(int32_t i, float min, float step) {
  const float product = static_cast<float>(static_cast<double>(i) * static_cast<double>(step));
  return static_cast<float>(static_cast<double>(product) + static_cast<double>(min));
}

// Each arithmetic this build can compute the table in, from the table of them in table.h: the
// tests of the series, the rows, the arguments, the count of rows and the writing run in each, so
// that an x86 build holds the software type to the same values as long double. Within them the
// functions of table.h are those of the arithmetic under test.
class InEachArithmetic : public testing::TestWithParam<const TableArithmetic*> {
 protected:
  float msin(float x) const { return GetParam()->msin(x); }
  Row ComputeRow(int32_t i, float x) const { return GetParam()->compute_row(i, x); }
  float RegularX(int32_t i, float min, float step) const {
    return GetParam()->regular_x(i, min, step);
  }
  LastIndex FindLastIndex(float min, float max, float step) const {
    return GetParam()->find_last_index(min, max, step);
  }

  // What WriteRows writes, caught in memory.
  std::string Written(float min, float max, float step, int32_t k) const {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    GetParam()->write_rows(out, min, max, step, k);
    std::fclose(out);
    std::string written(data, size);
    std::free(data);
    return written;
  }
};

std::string ArithmeticName(const testing::TestParamInfo<const TableArithmetic*>& param) {
  return param.param->name;
}

using MsinIn = InEachArithmetic;
using ComputeRowIn = InEachArithmetic;
using RegularXIn = InEachArithmetic;
using FindLastIndexIn = InEachArithmetic;
using WriteRowsIn = InEachArithmetic;

TEST_P(MsinIn, GivesTheTwoTermSeries) {
  struct Case {
    float x;
    float expected;
  } cases[] =
      {
          {0.0f, 0.0f},     {3.0f, -1.5f},       {6.0f, -30.0f},
          {-6.0f, 30.0f},   {2.0f, 2.0f / 3.0f}, {0.5f, 23.0f / 48.0f},
          {1e-30f, 1e-30f}, {1e20f, -kInf},      {-1e20f, kInf},  // the cube leaves the float range
      };
  for (const Case& c : cases) EXPECT_EQ(msin(c.x), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(msin(kInf)));
  EXPECT_TRUE(std::isnan(msin(kNaN)));
}

TEST_P(MsinIn, IsOdd) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> any(-100.0f, 100.0f);
  for (int n = 0; n < 10000; ++n) {
    const float x = any(gen);
    ASSERT_EQ(msin(-x), -msin(x)) << x;
  }
}

// Arguments for which the same series in double or in single precision rounds to another
// float, so that only the extended arithmetic gives what msin must give.
TEST_P(MsinIn, KeepsExtendedPrecisionUntilTheOneRounding) {
  // That the series in double or in single precision gives another float is a fact of each
  // type's own arithmetic, which a target shows only when it rounds every operation to its type.
  // The x87 unit computes both in its own wider format, and there even a store after each
  // operation rounds twice, which for these very cases lands on msin's float.
  constexpr bool kEachOperationRounds = FLT_EVAL_METHOD == 0;
  struct Case {
    float x, expected;
  };
  const Case in_double[] = {
      {0x1.7dp+28f, -0x1.194d76p+83f}, {0x1.89p+28f, -0x1.34ba72p+83f},
      {0x1.d1p+28f, -0x1.ff657ap+83f}, {0x1.7dp+29f, -0x1.194d76p+86f},
      {-0x1.89p+29f, 0x1.34ba72p+86f},
  };
  for (const Case& c : in_double) {
    const double d = c.x;
    EXPECT_EQ(msin(c.x), c.expected) << c.x;
    if (kEachOperationRounds) {
      EXPECT_NE(static_cast<float>(d * d * d / -6.0 + d), c.expected) << c.x;
    }
  }
  const Case in_single[] = {
      {0x1.fd1e04p+1f, -0x1.a0a45p+2f},
      {0x1.baf05p+1f, -0x1.b91396p+1f},
      {-0x1.ffe204p+1f, 0x1.aa41cp+2f},
      {-0x1.7cccf2p+1f, 0x1.69d7dep+0f},
  };
  for (const Case& c : in_single) {
    EXPECT_EQ(msin(c.x), c.expected) << c.x;
    if (kEachOperationRounds) {
      EXPECT_NE(c.x * c.x * c.x / -6.0f + c.x, c.expected) << c.x;
    }
  }
  // The row shows it: in double the series would print -10627312223130643935002624.000000.
  EXPECT_EQ(Formatted(ComputeRow(0, 0x1.7dp+28f)),
            "0\t399507456.000000\t0.456967\t-10627311070209139328155648.000000\t"
            "10627311070209139328155648.000000\n");
}

TEST_P(ComputeRowIn, SetsTheLibrarySineBesideTheSeries) {
  struct Case {
    int32_t i;
    float x;
    const char* line;
  } cases[] = {
      {4, 1.0f, "4\t1.000000\t0.841471\t0.833333\t0.008138\n"},
      {7, 3.14159f, "7\t3.141590\t0.000003\t-2.026110\t2.026113\n"},
      {0, 2.0f, "0\t2.000000\t0.909297\t0.666667\t0.242631\n"},
      {3, -0.25f, "3\t-0.250000\t-0.247404\t-0.247396\t-0.000008\n"},
      {0, 0.0f, "0\t0.000000\t0.000000\t0.000000\t0.000000\n"},
      {1, 1e20f, "1\t100000002004087734272.000000\t0.656577\t-inf\tinf\n"},
      // The exact error lies just off a tie between two doubles; rounded first to the 64-bit
      // significand it lands on the tie, which goes to the even one. With a 113-bit
      // significand it would print 166714507263.045624.
      {9566, 10000.95703125f,
       "9566\t10000.957031\t-0.954391\t-166714507264.000000\t166714507263.045593\n"},
  };
  for (const Case& c : cases) {
    const Row row = ComputeRow(c.i, c.x);
    EXPECT_EQ(Formatted(row), c.line);
    EXPECT_EQ(row.i, c.i);
    // The very values, not-a-number ones included.
    EXPECT_EQ(std::bit_cast<uint64_t>(row.csin),
              std::bit_cast<uint64_t>(std::sin(static_cast<double>(c.x))));
    EXPECT_EQ(std::bit_cast<uint32_t>(row.msin), std::bit_cast<uint32_t>(msin(c.x)));
  }
  // An infinite x: the other columns are not numbers, printed as the C library prints them
  // (with or without a sign, by platform). The series of it is the x87 default not-a-number,
  // negative, on every platform.
  const Row row = ComputeRow(2147483647, kInf);
  EXPECT_TRUE(std::isnan(row.csin) && std::isnan(row.error));
  EXPECT_EQ(std::bit_cast<uint32_t>(row.msin), 0xffc00000u);
  EXPECT_EQ(Formatted(row), "2147483647\tinf\t" + Printf(row.csin) + "\t" + Printf(row.msin) +
                                "\t" + Printf(row.error) + "\n");
}

TEST_P(RegularXIn, FormsEachArgumentAfreshFromItsIndex) {
  EXPECT_EQ(RegularX(0, 2.5f, 0.1f), 2.5f);
  EXPECT_EQ(RegularX(4, 0.0f, 0.25f), 1.0f);
  EXPECT_EQ(RegularX(4, 1.0f, -0.25f), 0.0f);
  EXPECT_EQ(RegularX(999999, 0.0f, 0.001f), 0x1.f3ffep+9f);  // 999.999023

  // Adding the step row after row drifts: after 999,999 steps of 0.001 the sum is near 991.
  // The sum is kept in memory, so that each step rounds it to a float even where the arithmetic
  // is wider (the x87 unit); the exact sum of each step fits that wider format, so the store
  // rounds it once, as single precision does.
  volatile float sum = 0;
  for (int32_t i = 1; i <= 999999; ++i) sum = sum + 0.001f;
  EXPECT_LT(sum, 992.0f);
}

TEST_P(RegularXIn, RoundsOnceFromExtendedPrecision) {
  // In single precision i * step + min rounds twice and lands on the neighbouring float.
  struct Case {
    int32_t i;
    float min;
    float step;
    float expected;
  } cases[] = {
      {3, 0.9f, 0.1f, 0x1.333332p+0f},   // 1.19999993, where single precision gives 1.2
      {6, 0.1f, 0.1f, 0x1.666666p-1f},   // 0.699999988, where it gives 0.700000048
      {10, 0.3f, 0.1f, 0x1.4ccccep+0f},  // 1.30000007, where it gives 1.29999995
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegularX(c.i, c.min, c.step), c.expected) << c.i << " " << c.min << " " << c.step;
    EXPECT_NE(RegularX(c.i, c.min, c.step), RoundedTwice(c.i, c.min, c.step));
  }
}

TEST_P(FindLastIndexIn, IsTheFloorOfTheQuotient) {
  struct Case {
    float min, max, step;
    int32_t k;
  } cases[] = {
      {0, 1, 0.25f, 4},
      {0, 1, 0.1f, 9},  // the float step lies above 0.1; in single precision the quotient is 10
      {0, 1, 0.3f, 3},
      {0, 3.14159f, 0.5f, 6},
      {1, 0, -0.25f, 4},
      {2, 2, 1, 0},
      {5, 1, 1, -4},
      {1, 0.5f, 1, -1},
      {0.9f, 1.2f, 0.1f, 3},
      {0, 1000, 0.001f, 999999},
      // 1 - 2^-60 rounds to 1 in double precision before the floor is taken.
      {0x1p-60f, 1, 1, 1},
      {0, -2147483648.0f, 1, INT32_MIN},
      // An infinite step between finite bounds: a quotient of zero, of either sign.
      {0, 1, kInf, 0},
      {0, 1, -kInf, 0},
      {1, 1, -kInf, 0},
      {-3e38f, 3e38f, kInf, 0},
      {1.5f, 2147483648.0f, 1, 2147483646},
  };
  for (const Case& c : cases) {
    const LastIndex last = FindLastIndex(c.min, c.max, c.step);
    EXPECT_EQ(last.refusal, nullptr) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(last.k, c.k) << c.min << " " << c.max << " " << c.step;
  }
}

TEST_P(FindLastIndexIn, RefusesWhatGivesNoCountOfRows) {
  const char* zero = "the step must not be zero";
  const char* min = "the minimum must be a finite number";
  const char* max = "the maximum must be a finite number";
  const char* many = "the table would have too many rows";
  struct Case {
    float min, max, step;
    const char* refusal;
  } cases[] = {
      {0, 1, 0, zero},
      {1, 1, 0, zero},
      {0, 1, -0.0f, zero},
      {kNaN, 1, 0, zero},
      {kNaN, 1, 1, min},
      {kInf, 1, 1, min},
      {-kInf, 1, 1, min},
      {kInf, kInf, 1, min},
      {-kInf, 1, kInf, min},
      {0, kInf, 1, max},
      {0, kNaN, 1, max},
      {0, 1, kNaN, "the step must be a number"},
      {0, 1, -kNaN, "the step must be a number"},
      {0.5f, 2147483648.0f, 1, many},  // k would be the largest Integer
      {0, 2147483648.0f, 1, many},
      {0, 1, 1e-30f, many},
      {-3e38f, 3e38f, 1e-45f, many},
      {0, -3e9f, 1, "the maximum lies too many steps behind the minimum"},
      {0, 1, -1e-30f, "the maximum lies too many steps behind the minimum"},
  };
  for (const Case& c : cases) {
    const LastIndex last = FindLastIndex(c.min, c.max, c.step);
    ASSERT_NE(last.refusal, nullptr) << c.min << " " << c.max << " " << c.step;
    EXPECT_STREQ(last.refusal, c.refusal) << c.min << " " << c.max << " " << c.step;
  }
}

// Every byte of a row is what the row template gives, over values of every magnitude, sign
// and kind that a row can hold.
TEST(FormatRow, AgreesWithPrintfOnEveryKindOfValue) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                -0.5,
                                1e-7,
                                -1e-7,
                                4e-7,
                                -4e-7,
                                5e-7,
                                -5e-7,
                                0.0000015,
                                0.9999995,
                                -0.9999995,
                                999999.9999995,
                                1e15,
                                -1e15,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max()};
  // Exact ties at the sixth decimal: odd multiples of 1/128 end in ...5 at the seventh.
  for (int odd = 1; odd < 2000; odd += 2) {
    values.push_back(odd / 128.0);
    values.push_back(-odd / 128.0);
    values.push_back(1048576.0 + odd / 128.0);
  }
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> wide(-1e7, 1e7);
  std::uniform_int_distribution<uint64_t> bits;
  for (int n = 0; n < 50000; ++n) {
    values.push_back(unit(gen));
    values.push_back(wide(gen));
    values.push_back(unit(gen) * 1e-6);
    values.push_back(std::bit_cast<double>(bits(gen)));
  }

  for (const double v : values) {
    Row row{0, 0.0f, v, 0.0f, -v};
    ASSERT_EQ(Formatted(row), PrintfRow(row)) << Printf(v);
  }
  // The float columns, and the index, over their whole range.
  std::uniform_int_distribution<uint32_t> bits32;
  std::uniform_int_distribution<int32_t> index(INT32_MIN, INT32_MAX);
  for (int n = 0; n < 50000; ++n) {
    const Row row{index(gen), std::bit_cast<float>(bits32(gen)), unit(gen),
                  std::bit_cast<float>(bits32(gen)), wide(gen)};
    ASSERT_EQ(Formatted(row), PrintfRow(row));
  }
  for (const int32_t i : {0, -1, 1, INT32_MIN, INT32_MAX}) {
    const Row row{i, -0.0f, 0.0, -0.0f, -0.0};
    EXPECT_EQ(Formatted(row), PrintfRow(row));
  }
}

TEST(FormatRow, TheLongestRowFits) {
  const double big = -std::numeric_limits<double>::max();
  const Row row{INT32_MIN, -std::numeric_limits<float>::max(), big,
                -std::numeric_limits<float>::max(), big};
  EXPECT_EQ(Formatted(row), PrintfRow(row));
  EXPECT_LE(PrintfRow(row).size(), kMaxRowLength);
  EXPECT_EQ(Printf(big).size(), 317u);
}

TEST_P(WriteRowsIn, WritesTheRowsAndTheClosingRow) {
  EXPECT_EQ(Written(0, 1, 0.3f, 3),
            "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
            "1\t0.300000\t0.295520\t0.295500\t0.000020\n"
            "2\t0.600000\t0.564642\t0.564000\t0.000642\n"
            "3\t0.900000\t0.783327\t0.778500\t0.004827\n"
            "4\t1.000000\t0.841471\t0.833333\t0.008138\n");
  EXPECT_EQ(Written(2, 2, 1, 0), "0\t2.000000\t0.909297\t0.666667\t0.242631\n");
  // No row at all for a negative k, -1 included.
  EXPECT_EQ(Written(1, 0.5f, 1, -1), "");
  EXPECT_EQ(Written(5, 1, 1, -4), "");
  EXPECT_EQ(Written(0, -2147483648.0f, 1, INT32_MIN), "");
  // An x that prints as max but is not max is followed by the row for max.
  EXPECT_EQ(Written(0.9f, 1.2f, 0.1f, 3),
            "0\t0.900000\t0.783327\t0.778500\t0.004827\n"
            "1\t1.000000\t0.841471\t0.833333\t0.008138\n"
            "2\t1.100000\t0.891207\t0.878167\t0.013041\n"
            "3\t1.200000\t0.932039\t0.912000\t0.020039\n"
            "4\t1.200000\t0.932039\t0.912000\t0.020039\n");
  // A not-a-number x (0 times an infinite step) never equals max.
  const float nan_x = RegularX(0, 0, kInf);
  ASSERT_EQ(std::bit_cast<uint32_t>(nan_x), 0xffc00000u);
  EXPECT_EQ(Written(0, 1, kInf, 0),
            PrintfRow(ComputeRow(0, nan_x)) + "1\t1.000000\t0.841471\t0.833333\t0.008138\n");
}

// Tables of many blocks: every row before the last regular one is what the row template gives
// for its index and argument, and each table ends as written out below, with the closing row
// for max where the last regular x is not max, and without it where it is.
TEST_P(WriteRowsIn, WritesEveryRowOverManyBlocks) {
  struct Case {
    float min, max, step;
    int32_t k;
    const char* end;  // regular row k, then the closing row if there is one
  } cases[] = {
      {0, 100, 0.01f, 10000, "10000\t100.000000\t-0.506366\t-166566.671875\t166566.165509\n"},
      {-50, 50, 0.007f, 14285,
       "14285\t49.995003\t-0.267194\t-20777.091797\t20776.824603\n"
       "14286\t50.000000\t-0.262375\t-20783.333984\t20783.071610\n"},
      {100, -100, -0.013f, 15384,
       "15384\t-99.992004\t0.513244\t166526.703125\t-166526.189881\n"
       "15385\t-100.000000\t0.506366\t166566.671875\t-166566.165509\n"},
      {0, 1, 0.25f, 4, "4\t1.000000\t0.841471\t0.833333\t0.008138\n"},
      {1e6f, 1e7f, 900, 10000,
       "10000\t10000000.000000\t0.420548\t-166666664142750875648.000000\t"
       "166666664142750875648.000000\n"},
      {0, 3.14159f, 0.5f, 6,
       "6\t3.000000\t0.141120\t-1.500000\t1.641120\n"
       "7\t3.141590\t0.000003\t-2.026110\t2.026113\n"},
      // The last regular x prints as max but lies below it.
      {-1e-3f, 1e-3f, 1e-7f, 20000,
       "20000\t0.001000\t0.001000\t0.001000\t-0.000000\n"
       "20001\t0.001000\t0.001000\t0.001000\t-0.000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max) + " " +
                 std::to_string(c.step));
    const LastIndex last = FindLastIndex(c.min, c.max, c.step);
    ASSERT_EQ(last.refusal, nullptr);
    ASSERT_EQ(last.k, c.k);
    std::string rows;
    for (int32_t i = 0; i < c.k; ++i) rows += PrintfRow(ComputeRow(i, RegularX(i, c.min, c.step)));
    EXPECT_EQ(Written(c.min, c.max, c.step, c.k), rows + c.end);
  }
}

INSTANTIATE_TEST_SUITE_P(Arithmetics, MsinIn, testing::ValuesIn(UsableArithmetics()),
                         ArithmeticName);
INSTANTIATE_TEST_SUITE_P(Arithmetics, ComputeRowIn, testing::ValuesIn(UsableArithmetics()),
                         ArithmeticName);
INSTANTIATE_TEST_SUITE_P(Arithmetics, RegularXIn, testing::ValuesIn(UsableArithmetics()),
                         ArithmeticName);
INSTANTIATE_TEST_SUITE_P(Arithmetics, FindLastIndexIn, testing::ValuesIn(UsableArithmetics()),
                         ArithmeticName);
INSTANTIATE_TEST_SUITE_P(Arithmetics, WriteRowsIn, testing::ValuesIn(UsableArithmetics()),
                         ArithmeticName);

// The program computes in the first arithmetic that the build can, the software one is last,
// and the tests above run every arithmetic that this build can compute in. The x87 entry is a
// fact of the build, not of the processor: a build whose long double is another format has no
// x87 arithmetic to run, as an aarch64 build has no x86 kernels.
TEST(ArithmeticsTable, HoldsTheContractOfATable) {
  table_contract::Check(table_contract::Table<TableArithmetic>{.name = "arithmetics",
                                                               .all = AllArithmetics(),
                                                               .usable = UsableArithmetics(),
                                                               .chosen = &ChosenArithmetic(),
                                                               .chosen_while_compiling = true});
  EXPECT_STREQ(UsableArithmetics().front()->name, ExtendedArithmetic::kName);
  EXPECT_STREQ(AllArithmetics().back()->name, "soft");
  EXPECT_EQ(AllArithmetics().size(), 2u);
}

TEST(WriteRowsDeathTest, DiesOnAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EXIT(
      {
        StartProgram("sinetable");
        WriteRows(full, 0, 100, 0.01f, 9999);
      },
      testing::ExitedWithCode(1), "^sinetable: write error: No space left on device\n$");
  std::fclose(full);
}

}  // namespace
