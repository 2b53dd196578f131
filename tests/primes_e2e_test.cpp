// The dialogue, the echo, the timing line and the prime list file of both prime programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/primes.h"
#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::FileExists;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// The lines of the first n primes, as the file holds them, for n up to 1,097,360. The primes up
// to 17,100,000 are sieved only for a case that needs more than the 17,984 below 200,000.
std::string PrimeLines(int n) {
  static const std::vector<int32_t> few = reference::PrimesBelow(200000);
  const auto many = [] {
    static const std::vector<int32_t> primes = reference::PrimesBelow(17100000);
    return &primes;
  };
  const std::vector<int32_t>& primes = static_cast<std::size_t>(n) <= few.size() ? few : *many();
  std::string lines;
  for (int i = 0; i < n; ++i) lines += std::to_string(primes[static_cast<std::size_t>(i)]) + "\n";
  return lines;
}

// The whole console output of a run that echoes n, with the elapsed time that was shown.
std::string Dialogue(const std::string& echo, const std::string& seconds = "0.00") {
  return "an integer n\nThe integer n= " + echo + "\nUsing " + seconds +
         " sec. \nEnter the filename:\n";
}

// The seconds are whole: the elapsed-time line shows 0.00 unless a second boundary fell
// within the search.
std::string ShownSeconds(const std::string& out) {
  const std::string before = "\nUsing ", after = " sec. \n";
  const std::size_t from = out.find(before);
  const std::size_t to = out.find(after, from);
  if (from == std::string::npos || to == std::string::npos) return "missing";
  const std::string seconds = out.substr(from + before.size(), to - from - before.size());
  const std::size_t point = seconds.find(".00");
  const bool whole = point != std::string::npos && point > 0 && point + 3 == seconds.size() &&
                     seconds.find_first_not_of("0123456789") == point;
  return whole ? seconds : "not whole seconds: " + seconds;
}

// Every case runs with both programs and with each of their variants.
class PrimesProgram : public testing::TestWithParam<Build> {
 protected:
  RunResult RunIn(const std::string& input, RunOptions options = {}) {
    options.input = input;
    options.cwd = dir.path();
    return RunProgram(ProgramPath(GetParam().file), options);
  }
  std::string Prog() const { return GetParam().program; }
  TempDir dir;
};

TEST_P(PrimesProgram, WritesTheFirstNPrimesOnePerLine) {
  struct Case {
    const char* answer;
    const char* echo;
    int lines;
  } cases[] = {{"10", "10", 10},      {"1", "1", 1},      {"5", "5", 5},     {"100", "100", 100},
               {"010", "8", 8},       {"0x1A", "26", 26}, {"0XA", "10", 10}, {"012", "10", 10},
               {"+7", "7", 7},        {"  \n 3", "3", 3}, {"0", "0", 0},     {"-5", "-5", 0},
               {"1000", "1000", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = RunIn(std::string(c.answer) + "\nprimes.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Dialogue(c.echo, ShownSeconds(r.out)));
    EXPECT_EQ(ReadFile(dir.File("primes.txt")), PrimeLines(c.lines));
  }
  EXPECT_EQ(ReadFile(dir.File("primes.txt")).substr(0, 11), "2\n3\n5\n7\n11\n");
}

TEST_P(PrimesProgram, TheDigitThatEndsAnOctalCountBecomesTheFileName) {
  const RunResult r = RunIn("08\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Dialogue("0", ShownSeconds(r.out)));
  EXPECT_EQ(ReadFile(dir.File("8")), "");
}

TEST_P(PrimesProgram, TakesCountAndNameFromOneLine) {
  const RunResult r = RunIn("4 four.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Dialogue("4", ShownSeconds(r.out)));
  EXPECT_EQ(ReadFile(dir.File("four.txt")), "2\n3\n5\n7\n");
}

TEST_P(PrimesProgram, EmptiesAndRewritesAnExistingFile) {
  WriteFile(dir.File("old.txt"), std::string(10000, 'x'));
  EXPECT_EQ(RunIn("3 old.txt\n").status, 0);
  EXPECT_EQ(ReadFile(dir.File("old.txt")), "2\n3\n5\n");
}

TEST_P(PrimesProgram, TakesAFileNameLongerThanNinetyNineCharacters) {
  const std::string name(200, 'p');
  EXPECT_EQ(RunIn("2 " + name + "\n").status, 0);
  EXPECT_EQ(ReadFile(dir.File(name)), "2\n3\n");
}

// Each failure: one line on standard error, exit status 1, nothing more on standard output
// and no file made.
TEST_P(PrimesProgram, RefusesACountItCannotUse) {
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {"", "cannot read the count: end of input"},
      {"  \n", "cannot read the count: end of input"},
      {"ten out.txt", "cannot read the count: not a number"},
      {"-x out.txt", "cannot read the count: not a number"},
      {"2147483648 out.txt", "cannot read the count: out of range"},
      {"-99999999999 out.txt", "cannot read the count: out of range"},
      {"0xffffffff out.txt", "cannot read the count: out of range"},
      {"105097566 out.txt",
       "cannot find 105097566 primes: at most 105097565 fit in 32-bit integers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = RunIn(c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "an integer n\n");
    EXPECT_EQ(r.err, Prog() + ": " + c.message + "\n");
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }
}

TEST_P(PrimesProgram, FailsWhenTheNameIsMissingOrTheFileCannotBeMade) {
  const RunResult none = RunIn("5\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, Dialogue("5", ShownSeconds(none.out)));
  EXPECT_EQ(none.err, Prog() + ": cannot read the file name: end of input\n");

  const RunResult missing_dir = RunIn("5 nodir/primes.txt\n");
  EXPECT_EQ(missing_dir.status, 1);
  EXPECT_EQ(missing_dir.err,
            Prog() + ": cannot create 'nodir/primes.txt': No such file or directory\n");

  const RunResult directory = RunIn("5 .\n");
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, Prog() + ": cannot create '.': Is a directory\n");
}

// The longest name the system opens, 4095 bytes, is taken whole; a longer one, which no system
// call would take, is not read to its end, nor is a name that holds a zero byte opened as the
// part before it.
TEST_P(PrimesProgram, TakesEveryNameTheSystemCanOpenAndNoOther) {
  // Appended, not concatenated: GCC 12 warns of an overlap that the concatenation cannot have.
  const std::string longest = std::string(".").append(4095 - 3, '/').append("pl");
  const RunResult fits = RunIn("3 " + longest + "\n");
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");
  EXPECT_EQ(ReadFile(dir.File("pl")), "2\n3\n5\n");

  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      {"5 " + std::string(1 << 20, '\0'), "cannot read the file name: File name too long"},
      {"5 " + std::string(4096, 'p'), "cannot read the file name: File name too long"},
      {std::string("5 \0p", 4), "cannot create '\\000p': the name holds a zero byte"},
      {std::string("5 p\0", 4), "cannot create 'p\\000': the name holds a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = RunIn(c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Dialogue("5", ShownSeconds(r.out)));
    EXPECT_EQ(r.err, Prog() + ": " + c.message + "\n");
    EXPECT_FALSE(FileExists(dir.File("p")));
  }
}

// The table is taken before the search: one that cannot be had ends the run with the one-line
// message, after the echo and before any file is made.
TEST_P(PrimesProgram, FailsCleanlyWithoutMemoryForTheTable) {
  if (!testing_support::AllocationFailuresAreTestable())
    GTEST_SKIP() << "the sanitizer's allocator reports it";
  RunOptions options;
  options.address_space_limit = 64 << 20;
  const RunResult r = RunIn("100000000 p.txt\n", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "an integer n\nThe integer n= 100000000\n");
  EXPECT_EQ(r.err, Prog() + ": Cannot allocate memory\n");
  EXPECT_FALSE(FileExists(dir.File("p.txt")));
}

TEST_P(PrimesProgram, ReportsAFailedWriteOfTheFile) {
  const RunResult r = RunIn("1000 /dev/full\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Prog() + ": cannot write '/dev/full': No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(BothSearches, PrimesProgram,
                         testing::ValuesIn(BuildsOf({"primes-cached", "primes-trial"},
                                                    testing_support::Twins::kIncluded)),
                         testing_support::BuildName);

// Every build of both searches writes the primes of the sieve: 5000 of them, and for the cache
// search 1,090,000, past 2^24, where single precision no longer holds every candidate.
TEST(PrimesPrograms, EveryBuildWritesTheSameFile) {
  struct Case {
    std::vector<std::string> programs;
    int n;
  } cases[] = {{{"primes-cached", "primes-trial"}, 5000}, {{"primes-cached"}, 1090000}};
  TempDir dir;
  for (const Case& c : cases) {
    for (const Build& build : BuildsOf(c.programs, testing_support::Twins::kIncluded)) {
      // An emulated twin carries out each instruction lane by lane, some sixty times slower than
      // the native set: past 2^24 its kernel tests stand for it (CachedFindPrimeOn). Its 5000
      // primes, up to 48,611, take the trial search through every split of the reciprocal
      // tests.
      if (c.n > 5000 && build.twin) continue;
      SCOPED_TRACE(build.file + ", n = " + std::to_string(c.n));
      RunOptions options;
      options.cwd = dir.path();
      options.input = std::to_string(c.n) + " primes.txt\n";
      ASSERT_EQ(RunProgram(ProgramPath(build.file), options).status, 0);
      EXPECT_TRUE(ReadFile(dir.File("primes.txt")) == PrimeLines(c.n));
    }
  }
}

}  // namespace
