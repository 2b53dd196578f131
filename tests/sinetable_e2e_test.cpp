// The dialogue and the tables of sinetable, as a user sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sinetable/extended.h"
#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::ProgramPath;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;

const char* const kPrompts[] = {"please enter the min value\n", "please enter the max value\n",
                                "please enter the step value\n"};

std::string AllPrompts() { return std::string(kPrompts[0]) + kPrompts[1] + kPrompts[2]; }

// The whole output of a run that gets as far as the table.
std::string Table(const std::string& settings, const std::string& rows) {
  return AllPrompts() + "min\t\tmax\t\tstep\t\tn\t\tname\n" + settings +
         "i\t\tx\t\tCsin\t\tMsin\t\tError\n" + rows;
}

// Every case of the dialogue runs with sinetable and with each of its variants.
class Sinetable : public testing::TestWithParam<Build> {
 protected:
  RunResult RunSinetable(const std::string& input, RunOptions options = {}) const {
    options.input = input;
    return RunProgram(ProgramPath(GetParam().file), options);
  }
};

TEST_P(Sinetable, PrintsTheTable) {
  struct Case {
    const char* input;
    std::string out;
  } cases[] = {
      // The steps land on max: no closing row.
      {"0\n1\n0.25\n", Table("0.000000\t1.000000\t0.250000\t5\tDorvane\n",
                             "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                             "1\t0.250000\t0.247404\t0.247396\t0.000008\n"
                             "2\t0.500000\t0.479426\t0.479167\t0.000259\n"
                             "3\t0.750000\t0.681639\t0.679688\t0.001951\n"
                             "4\t1.000000\t0.841471\t0.833333\t0.008138\n")},
      // The float step lies just above 0.1, so the last regular row is 9 and max gets row 10.
      {"0\n1\n0.1\n", Table("0.000000\t1.000000\t0.100000\t10\tDorvane\n",
                            "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                            "1\t0.100000\t0.099833\t0.099833\t0.000000\n"
                            "2\t0.200000\t0.198669\t0.198667\t0.000003\n"
                            "3\t0.300000\t0.295520\t0.295500\t0.000020\n"
                            "4\t0.400000\t0.389418\t0.389333\t0.000085\n"
                            "5\t0.500000\t0.479426\t0.479167\t0.000259\n"
                            "6\t0.600000\t0.564642\t0.564000\t0.000642\n"
                            "7\t0.700000\t0.644218\t0.642833\t0.001384\n"
                            "8\t0.800000\t0.717356\t0.714667\t0.002689\n"
                            "9\t0.900000\t0.783327\t0.778500\t0.004827\n"
                            "10\t1.000000\t0.841471\t0.833333\t0.008138\n")},
      {"0\n1\n0.3\n", Table("0.000000\t1.000000\t0.300000\t4\tDorvane\n",
                            "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                            "1\t0.300000\t0.295520\t0.295500\t0.000020\n"
                            "2\t0.600000\t0.564642\t0.564000\t0.000642\n"
                            "3\t0.900000\t0.783327\t0.778500\t0.004827\n"
                            "4\t1.000000\t0.841471\t0.833333\t0.008138\n")},
      {"0\n3.14159\n0.5\n", Table("0.000000\t3.141590\t0.500000\t7\tDorvane\n",
                                  "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                                  "1\t0.500000\t0.479426\t0.479167\t0.000259\n"
                                  "2\t1.000000\t0.841471\t0.833333\t0.008138\n"
                                  "3\t1.500000\t0.997495\t0.937500\t0.059995\n"
                                  "4\t2.000000\t0.909297\t0.666667\t0.242631\n"
                                  "5\t2.500000\t0.598472\t-0.104167\t0.702639\n"
                                  "6\t3.000000\t0.141120\t-1.500000\t1.641120\n"
                                  "7\t3.141590\t0.000003\t-2.026110\t2.026113\n")},
      // A negative step walks downwards.
      {"1\n0\n-0.25\n", Table("1.000000\t0.000000\t-0.250000\t5\tDorvane\n",
                              "0\t1.000000\t0.841471\t0.833333\t0.008138\n"
                              "1\t0.750000\t0.681639\t0.679688\t0.001951\n"
                              "2\t0.500000\t0.479426\t0.479167\t0.000259\n"
                              "3\t0.250000\t0.247404\t0.247396\t0.000008\n"
                              "4\t0.000000\t0.000000\t0.000000\t0.000000\n")},
      {"2\n2\n1\n", Table("2.000000\t2.000000\t1.000000\t1\tDorvane\n",
                          "0\t2.000000\t0.909297\t0.666667\t0.242631\n")},
      // The step points away from max: k = -4, and no row.
      {"5\n1\n1\n", Table("5.000000\t1.000000\t1.000000\t-3\tDorvane\n", "")},
      // k = -1: no regular row, and no closing row either.
      {"1\n0.5\n1\n", Table("1.000000\t0.500000\t1.000000\t0\tDorvane\n", "")},
      // The lowest k there is.
      {"0\n-2147483648\n1\n",
       Table("0.000000\t-2147483648.000000\t1.000000\t-2147483647\tDorvane\n", "")},
      // The last regular x, 1.19999993, prints like max but is not max: max gets a row of its own.
      {"0.9\n1.2\n0.1\n", Table("0.900000\t1.200000\t0.100000\t4\tDorvane\n",
                                "0\t0.900000\t0.783327\t0.778500\t0.004827\n"
                                "1\t1.000000\t0.841471\t0.833333\t0.008138\n"
                                "2\t1.100000\t0.891207\t0.878167\t0.013041\n"
                                "3\t1.200000\t0.932039\t0.912000\t0.020039\n"
                                "4\t1.200000\t0.932039\t0.912000\t0.020039\n")},
      // An infinite step between finite bounds: the quotient is zero, so one regular row,
      // whose x is 0 times infinity plus min, not a number in every column, and then max.
      {"0\n1\ninf\n", Table("0.000000\t1.000000\tinf\t1\tDorvane\n",
                            "0\t-nan\t-nan\t-nan\t-nan\n"
                            "1\t1.000000\t0.841471\t0.833333\t0.008138\n")},
      {"-2.5\n7\n-Infinity\n", Table("-2.500000\t7.000000\t-inf\t1\tDorvane\n",
                                     "0\t-nan\t-nan\t-nan\t-nan\n"
                                     "1\t7.000000\t0.656987\t-50.166668\t50.823655\n")},
      // The quotient 1 - 2^-60 becomes 1 in double precision before its floor is taken.
      {"8.673617379884035e-19\n1\n1\n", Table("0.000000\t1.000000\t1.000000\t2\tDorvane\n",
                                              "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                                              "1\t1.000000\t0.841471\t0.833333\t0.008138\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = RunSinetable(c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
  }
}

// The answers are read the way "%f" reads them: any white space between them, any form of a
// real number, and whatever follows the step is left unread.
TEST_P(Sinetable, ReadsTheAnswersAsFormattedReadsDo) {
  const std::string expected = RunSinetable("0\n1\n0.25\n").out;
  ASSERT_NE(expected.find("4\t1.000000\t0.841471"), std::string::npos);
  for (const char* input : {"0 1 0.25", "  0\n\n\t1   0.25\n", "+0 1e0 25e-2", "0x0 0x1p0 0x1p-2",
                            "0.0 1. .25", "0 1 0.25 and more", "0\n1\n0.25x"}) {
    SCOPED_TRACE(input);
    const RunResult r = RunSinetable(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

// Each x comes from its own index, so a million steps of 0.001 still end at 999.999023 and
// 1000 itself gets the closing row.
TEST_P(Sinetable, PrintsAMillionRows) {
  const RunResult r = RunSinetable("0 1000 0.001\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + 3 + 1000001);
  const std::string head = Table("0.000000\t1000.000000\t0.001000\t1000000\tDorvane\n",
                                 "0\t0.000000\t0.000000\t0.000000\t0.000000\n"
                                 "1\t0.001000\t0.001000\t0.001000\t-0.000000\n");
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  const std::string tail =
      "\n999999\t999.999023\t0.826330\t-166665184.000000\t166665184.826330\n"
      "1000000\t1000.000000\t0.826880\t-166665664.000000\t166665664.826880\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

// The error column of row 9566 needs the 64-bit significand: a wider one prints
// 166714507263.045624.
TEST_P(Sinetable, RoundsTheErrorOnceToExtendedPrecisionAndOnceToDouble) {
  const RunResult r = RunSinetable("1e4\n1.0001e4\n1e-4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + 3 + 10001);
  const std::string head =
      Table("10000.000000\t10001.000000\t0.000100\t10001\tDorvane\n",
            "0\t10000.000000\t-0.305614\t-166666649600.000000\t166666649599.694397\n");
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_NE(
      r.out.find("\n9565\t10000.956055\t-0.954099\t-166714458112.000000\t166714458111.045898\n"
                 "9566\t10000.957031\t-0.954391\t-166714507264.000000\t166714507263.045593\n"),
      std::string::npos);
  const std::string tail =
      "\n10000\t10001.000000\t-0.966335\t-166716653568.000000\t166716653567.033661\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

// Answers for tables of every kind the program meets: everyday ranges and steps, closing rows
// and none, steps that point away from max, huge arguments whose series overflows single
// precision, subnormal ones, and answers that are refused. No table has more than a few
// thousand rows.
std::vector<std::string> RandomTables(uint64_t seed, int count) {
  std::mt19937_64 gen(seed);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(gen);
  };
  const auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<uint64_t>(n)); };
  const auto any_float = [&] { return std::bit_cast<float>(static_cast<uint32_t>(gen())); };
  std::vector<std::string> tables;
  while (static_cast<int>(tables.size()) < count) {
    float min = 0, max = 0, step = 0;
    const int rows = pick(3000);
    switch (pick(6)) {
      case 0:
      case 1: {  // an everyday table
        min =
            static_cast<float>(std::round(uniform(-1, 1) * std::pow(10.0, pick(7)) * 1000) / 1000);
        step =
            static_cast<float>(std::pow(10.0, -pick(6)) * (1 + pick(99)) / 10 * (pick(4) ? 1 : -1));
        max = static_cast<float>(min + static_cast<double>(step) *
                                           (rows + (pick(2) ? uniform(0, 1) : 0)));
        break;
      }
      case 2: {  // any magnitude, large ones included
        min = static_cast<float>(uniform(-1, 1) * std::pow(10.0, pick(39)));
        step = static_cast<float>(std::fabs(min) * uniform(1e-7, 1e-2) + 1e-30);
        max = static_cast<float>(min + static_cast<double>(step) * rows);
        break;
      }
      case 3: {  // subnormal and tiny arguments
        min = static_cast<float>(uniform(-1, 1) * 1e-38);
        step = static_cast<float>(uniform(1e-45, 1e-40));
        max = static_cast<float>(min + static_cast<double>(step) * rows);
        break;
      }
      case 4: {  // the step points away from max, or lands just short of it
        min = static_cast<float>(uniform(-100, 100));
        step = static_cast<float>(uniform(0.001, 1));
        max = pick(2) ? min - step * static_cast<float>(pick(5))
                      : min + step * static_cast<float>(rows);
        break;
      }
      default: {  // any three floats; most are refused
        min = any_float();
        max = any_float();
        step = any_float();
        break;
      }
    }
    const double quotient = (static_cast<double>(max) - min) / step;
    if (std::fabs(quotient) > 5000 && std::fabs(quotient) < 3e9)
      continue;  // too long to compare often
    char text[100];
    std::snprintf(text, sizeof text, "%.9g\n%.9g\n%.9g\n", static_cast<double>(min),
                  static_cast<double>(max), static_cast<double>(step));
    tables.push_back(text);
  }
  return tables;
}

// Runs program and reference over the same random tables, and expects the very same bytes, exit
// status and messages from both. A reference of this machine (native) runs without the emulator
// of a cross build, one of the build through it, as program does.
enum class Reference { kOfTheBuild, kNative };
void ExpectSameTables(const std::string& program, const std::string& reference,
                      Reference reference_is, uint64_t seed, int count) {
  int rows = 0;
  for (const std::string& input : RandomTables(seed, count)) {
    SCOPED_TRACE(input);
    RunOptions options;
    options.input = input;
    const RunResult r = RunProgram(program, options);
    options.native = reference_is == Reference::kNative;
    const RunResult expected = RunProgram(reference, options);
    ASSERT_NE(expected.status, 127) << "cannot run " << reference;
    ASSERT_EQ(r.status, expected.status);
    ASSERT_EQ(r.err, expected.err);
    ASSERT_EQ(r.out, expected.out);
    rows += static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n'));
  }
  EXPECT_GT(rows, count * 100);  // the tables were not all refused
}

// In an x86 build, sinetable computes in long double, and in a build with 128-bit integers it
// writes its rows with the int128 formatter; its plain variant, on the software extended type
// and the plain formatter, must print the very same tables.
TEST(SinetableVariants, PrintTheTablesOfTheProgram) {
  if (!SMALLTOOLS_X87_LONG_DOUBLE && !SMALLTOOLS_INT128)
    GTEST_SKIP() << "this build computes in the software extended type and writes its rows with "
                    "the plain formatter already";
  for (const Build& build : BuildsOf({"sinetable"})) {
    if (build.file == build.program) continue;
    SCOPED_TRACE(build.file);
    ExpectSameTables(ProgramPath(build.file), ProgramPath("sinetable"), Reference::kOfTheBuild, 1,
                     1000);
  }
}

#ifdef SINETABLE_REFERENCE_PROGRAM
// A cross build holds its tables to those of a build for this machine, the sinetable that
// SMALLTOOLS_REFERENCE_SINETABLE names when the cross build is configured. Four sets of
// tables, so that they run side by side.
class SinetableReference : public testing::TestWithParam<uint64_t> {};

TEST_P(SinetableReference, PrintsTheSameTablesAsTheReferenceBuild) {
  ExpectSameTables(ProgramPath("sinetable"), SINETABLE_REFERENCE_PROGRAM, Reference::kNative,
                   GetParam(), 500);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SinetableReference, testing::Values(2, 3, 4, 5));
#endif

// Nothing is computed from an answer that was not read: the prompts written so far, one line
// on standard error, exit status 1.
TEST_P(Sinetable, StopsAtAnAnswerItCannotRead) {
  struct Case {
    const char* input;
    int prompts;
    const char* err;
  } cases[] = {
      {"", 1, "sinetable: cannot read the minimum: end of input\n"},
      {" \n\t\n", 1, "sinetable: cannot read the minimum: end of input\n"},
      {"zero 1 1", 1, "sinetable: cannot read the minimum: not a number\n"},
      {"0", 2, "sinetable: cannot read the maximum: end of input\n"},
      {"0 - 1", 2, "sinetable: cannot read the maximum: not a number\n"},
      {"0 1", 3, "sinetable: cannot read the step: end of input\n"},
      {"0 1 .", 3, "sinetable: cannot read the step: not a number\n"},
      {"0 1 step", 3, "sinetable: cannot read the step: not a number\n"},
      // A number beyond single precision is out of range, not a table to refuse.
      {"1e39 1 1", 1, "sinetable: cannot read the minimum: out of range\n"},
      {"0 1e39 1", 2, "sinetable: cannot read the maximum: out of range\n"},
      {"0 1 -0x1p128", 3, "sinetable: cannot read the step: out of range\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = RunSinetable(c.input);
    EXPECT_EQ(r.status, 1);
    std::string prompts;
    for (int p = 0; p < c.prompts; ++p) prompts += kPrompts[p];
    EXPECT_EQ(r.out, prompts);
    EXPECT_EQ(r.err, c.err);
  }
}

// A table that cannot be counted in 32-bit Integers is refused before its first label line.
TEST_P(Sinetable, RefusesATableWithoutACountOfRows) {
  struct Case {
    const char* input;
    const char* err;
  } cases[] = {
      {"0 1 0", "sinetable: the step must not be zero\n"},
      {"1 1 0", "sinetable: the step must not be zero\n"},
      {"0 1 -0", "sinetable: the step must not be zero\n"},
      {"nan 1 1", "sinetable: the minimum must be a finite number\n"},
      {"-inf 1 1", "sinetable: the minimum must be a finite number\n"},
      {"0 infinity 1", "sinetable: the maximum must be a finite number\n"},
      {"0 nan 1", "sinetable: the maximum must be a finite number\n"},
      {"0 1 nan", "sinetable: the step must be a number\n"},
      {"0 1 -nan", "sinetable: the step must be a number\n"},
      {"0.5 2147483648 1", "sinetable: the table would have too many rows\n"},
      {"0 1 1e-30", "sinetable: the table would have too many rows\n"},
      {"0 -3e9 1", "sinetable: the maximum lies too many steps behind the minimum\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = RunSinetable(c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, AllPrompts());
    EXPECT_EQ(r.err, c.err);
  }
}

// A reader that goes away where SIGPIPE is ignored: the table is far larger than a pipe holds,
// and the write that finds no reader is reported like any other.
TEST_P(Sinetable, ReportsAReaderThatGoesAwayWhereSigpipeIsIgnored) {
  RunOptions gone;
  gone.close_stdout_early = true;
  gone.ignore_sigpipe = true;
  const RunResult r = RunSinetable("0 100 0.001\n", gone);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sinetable: write error: Broken pipe\n");
}

// With SIGPIPE as it normally is, a reader that goes away ends the program by the signal, as it
// ends every tool in a pipeline.
TEST_P(Sinetable, EndsBySigpipeWhenTheReaderGoesAway) {
  RunOptions gone;
  gone.close_stdout_early = true;
  const RunResult r = RunSinetable("0 100 0.001\n", gone);
  EXPECT_EQ(r.status, 128 + SIGPIPE);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Builds, Sinetable, testing::ValuesIn(BuildsOf({"sinetable"})),
                         testing_support::BuildName);

}  // namespace
