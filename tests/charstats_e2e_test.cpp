// charfreq and pairfreq run as a user runs them: the dialogue, the two reports byte for byte,
// and every way a run can fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run.h"

namespace {

using testing_support::FileExists;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kDialogue = "Read the file:\nOutput file:\n";

// Bytes given by a literal that may hold zero bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

struct Case {
  const char* what;
  std::string input;
  std::string report;
};

class Charstats : public testing::Test {
 protected:
  RunResult Run(const char* program, const std::string& answers, RunOptions options = {}) {
    options.input = answers;
    options.cwd = dir.path();
    return RunProgram(ProgramPath(program), options);
  }

  // Counts input as the file "in" into the report "out" and returns the report, after checking
  // that the run went as the dialogue says.
  std::string Report(const char* program, const std::string& input) {
    WriteFile(dir.File("in"), input);
    const RunResult r = Run(program, "in\nout\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDialogue);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("in")), input) << "the input was changed";
    return ReadFile(dir.File("out"));
  }

  TempDir dir;
};

TEST_F(Charstats, CharfreqWritesALineForEachCodeThatOccurs) {
  const Case cases[] = {
      {"empty", "", ""},
      {"one byte", "A", "65\tA\t1\n"},
      {"a a b line feed", "aab\n", "10\t\t1\n97\ta\t2\n98\tb\t1\n"},
      {"control bytes", "\x01\x1f\t\x1f", "1\t\t1\n9\t\t1\n31\t\t2\n"},
      {"zero bytes", Bytes("\0x\0"), "0\t\t2\n120\tx\t1\n"},
      {"carriage return, line feed", "\r\n\r\n", "10\t\t2\n13\t\t2\n"},
      {"space and 127", " \x7f ", "32\t \t2\n127\t\x7f\t1\n"},
      {"233 three times, 255", "\xe9\xff\xe9\xe9", "233\t\xe9\t3\n255\t\t1\n"},
      {"128 and 254", "\xfe\x80", "128\t\x80\t1\n254\t\xfe\t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report("charfreq", c.input), c.report);
  }
}

// Every code once more than the one before it, in descending order: each line comes out in
// its place, in the form its code calls for.
TEST_F(Charstats, CharfreqWalksAllCodesInOrder) {
  std::string input, report;
  for (int code = 255; code >= 0; --code)
    input.append(static_cast<std::size_t>(code) + 1, static_cast<char>(code));
  for (int code = 0; code < 256; ++code) {
    const bool printable = code >= 32 && code <= 254;
    report += std::to_string(code) + "\t" +
              (printable ? std::string(1, static_cast<char>(code)) : "") + "\t" +
              std::to_string(code + 1) + "\n";
  }
  EXPECT_EQ(Report("charfreq", input), report);
}

TEST_F(Charstats, PairfreqWritesTheDistinctPairsAndALineForEach) {
  const Case cases[] = {
      {"empty", "", "0\n"},
      {"one byte", "a", "0\n"},
      {"only high bytes", "\xc3\xa9\xff\x80", "0\n"},
      {"a b a b", "abab", "2\na\tb\t2\nb\ta\t1\n"},
      {"pairs overlap", "aaa", "1\na\ta\t2\n"},
      {"high bytes between",
       "a\xc3\xa9"
       "b",
       "1\na\tb\t1\n"},
      {"high bytes first and last",
       "\xff\xe9"
       "ab\x80",
       "1\na\tb\t1\n"},
      {"high bytes keep the previous character", "\x7f\xff\x7f", "1\n\x7f\t\x7f\t1\n"},
      {"across a line end", "a\nb", "2\n\tb\t1\na\t\t1\n"},
      {"carriage return, line feed", "x\r\ny", "3\n\ty\t1\n\t\t1\nx\t\t1\n"},
      {"zero bytes", Bytes("a\0\0b"), "3\n\t\t1\n\tb\t1\na\t\t1\n"},
      {"two control bytes", "\x01\x02\x01", "2\n\t\t1\n\t\t1\n"},
      {"space and 127", " \x7f ", "2\n \t\x7f\t1\n\x7f\t \t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report("pairfreq", c.input), c.report);
  }
}

// Rows run from 0 to 255 and the columns within a row likewise, whatever order the pairs came in.
TEST_F(Charstats, PairfreqWalksRowsThenColumns) {
  EXPECT_EQ(Report("pairfreq", "zb za ab aa"),
            "8\n"
            " \ta\t2\n"
            " \tz\t1\n"
            "a\t \t1\n"
            "a\ta\t1\n"
            "a\tb\t1\n"
            "b\t \t2\n"
            "z\ta\t1\n"
            "z\tb\t1\n");
}

// The whole file is counted before it is emptied, so it ends up holding the report of what it
// held.
TEST_F(Charstats, ReportsOverTheirOwnInput) {
  const Case cases[] = {
      {"charfreq", "aab\n", "10\t\t1\n97\ta\t2\n98\tb\t1\n"},
      {"pairfreq", "abab", "2\na\tb\t2\nb\ta\t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("data"), c.input);
    const RunResult r = Run(c.what, "data data\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDialogue);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("data")), c.report);
  }
}

class BothPrograms : public Charstats, public testing::WithParamInterface<const char*> {
 protected:
  std::string Prog() const { return GetParam(); }
  RunResult Run(const std::string& answers, RunOptions options = {}) {
    return Charstats::Run(GetParam(), answers, options);
  }
  // What the files of the folder hold, name by name, to show that a failed run touched none.
  std::vector<std::string> Listing() const {
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string line = entry.path().filename().string();
      if (entry.is_regular_file()) line += ": " + ReadFile(entry.path().string());
      listing.push_back(line);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
  }
};

TEST_P(BothPrograms, TakeTheNamesFromOneLineAndNamesOfAnyLength) {
  const std::string long_in(150, 'i'), long_out(200, 'o');
  WriteFile(dir.File(long_in), "aa");
  const RunResult r = Run("  " + long_in + " \t " + long_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File(long_out)), Prog() == "charfreq" ? "97\ta\t2\n" : "1\na\ta\t1\n");
}

// The longest names the system opens, 4095 bytes, are taken whole.
TEST_P(BothPrograms, TakeTheLongestNamesTheSystemOpens) {
  const auto longest = [](const std::string& file) {
    std::string name = ".";
    name.append(4095 - 1 - file.size(), '/');
    return name + file;
  };
  WriteFile(dir.File("in"), "aa");
  ASSERT_EQ(longest("in").size(), 4095u);
  const RunResult r = Run(longest("in") + " " + longest("out") + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("out")), Prog() == "charfreq" ? "97\ta\t2\n" : "1\na\ta\t1\n");
}

// With standard error closed the input must not take its place: a report named after standard
// error would otherwise overwrite the input.
TEST_P(BothPrograms, NeverLetTheInputTakeThePlaceOfStandardError) {
  WriteFile(dir.File("in"), "abc");
  RunOptions options;
  options.close_stderr = true;
  const RunResult r = Run("in /dev/stderr\n", options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(ReadFile(dir.File("in")), "abc");
}

TEST_P(BothPrograms, EmptyAnExistingReport) {
  WriteFile(dir.File("in"), "");
  WriteFile(dir.File("out"), std::string(5000, 'x'));
  EXPECT_EQ(Run("in out\n").status, 0);
  EXPECT_EQ(ReadFile(dir.File("out")), Prog() == "charfreq" ? "" : "0\n");
}

// Each failure: one line on standard error, exit status 1, nothing more on standard output,
// and no file created, emptied or changed.
TEST_P(BothPrograms, FailWithoutTouchingAFile) {
  WriteFile(dir.File("in"), "abc");
  WriteFile(dir.File("old"), "an earlier report\n");
  const auto before = Listing();
  struct Failure {
    std::string answers;
    const char* out;
    const char* message;
  } failures[] = {
      {"", "Read the file:\n", "cannot read the input file name: end of input"},
      {" \n\t ", "Read the file:\n", "cannot read the input file name: end of input"},
      {"in\n", kDialogue, "cannot read the output file name: end of input"},
      {"missing out\n", kDialogue, "cannot open 'missing': No such file or directory"},
      {"missing old\n", kDialogue, "cannot open 'missing': No such file or directory"},
      {"nodir/in out\n", kDialogue, "cannot open 'nodir/in': No such file or directory"},
      {". out\n", kDialogue, "cannot read '.': Is a directory"},
      {". old\n", kDialogue, "cannot read '.': Is a directory"},
      {"in nodir/out\n", kDialogue, "cannot create 'nodir/out': No such file or directory"},
      {"in .\n", kDialogue, "cannot create '.': Is a directory"},
      // The system would take a name only up to its zero byte, and open another file.
      {Bytes("in\0.txt out\n"), kDialogue, "cannot open 'in\\000.txt': the name holds a zero byte"},
      {Bytes("in \0old\n"), kDialogue, "cannot create '\\000old': the name holds a zero byte"},
      // A name is shown so that it cannot drive the terminal; printable UTF-8 stays as it is.
      {"\033[2Jgone out\n", kDialogue, "cannot open '\\033[2Jgone': No such file or directory"},
      {"in nodir/\xff\x7f\n", kDialogue,
       "cannot create 'nodir/\\377\\177': No such file or directory"},
      {"caf\xc3\xa9 out\n", kDialogue, "cannot open 'caf\xc3\xa9': No such file or directory"},
      // A name the system cannot open, however long, is not read to its end.
      {std::string(1 << 20, '\0'), "Read the file:\n",
       "cannot read the input file name: File name too long"},
      {std::string(4096, 'i'), "Read the file:\n",
       "cannot read the input file name: File name too long"},
      {"in " + std::string(4096, 'o'), kDialogue,
       "cannot read the output file name: File name too long"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.answers);
    const RunResult r = Run(f.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, f.out);
    EXPECT_EQ(r.err, Prog() + ": " + f.message + "\n");
    EXPECT_EQ(Listing(), before);
  }
}

TEST_P(BothPrograms, FailWhenStandardInputIsClosed) {
  RunOptions options;
  options.close_stdin = true;
  const RunResult r = Run("", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Read the file:\n");
  EXPECT_EQ(r.err, Prog() + ": cannot read the input file name: Bad file descriptor\n");
}

TEST_P(BothPrograms, FailWhenTheInputMayNotBeRead) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read any file";
  WriteFile(dir.File("secret"), "abc");
  ASSERT_EQ(chmod(dir.File("secret").c_str(), 0), 0);
  const RunResult r = Run("secret out\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Prog() + ": cannot open 'secret': Permission denied\n");
  EXPECT_FALSE(FileExists(dir.File("out")));
}

TEST_P(BothPrograms, ReportAFailedWriteOfTheReport) {
  WriteFile(dir.File("in"), "abc");
  const RunResult r = Run("in /dev/full\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(r.err, Prog() + ": cannot write '/dev/full': No space left on device\n");
}

// More than 2^31 zero bytes and then one letter: every count past what 32 bits hold comes out
// whole. The file is sparse, so it costs no disk.
TEST_P(BothPrograms, CountPastTwoToTheThirtyOne) {
  constexpr off_t kZeros = (off_t{1} << 31) + 1;
  const std::string path = dir.File("big");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kZeros), 0);
  ASSERT_EQ(pwrite(fd, "A", 1, kZeros), 1);
  ASSERT_EQ(close(fd), 0);

  const RunResult r = Run("big out\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("out")),
            Prog() == "charfreq" ? "0\t\t2147483649\n65\tA\t1\n" : "2\n\t\t2147483648\n\tA\t1\n");
}

INSTANTIATE_TEST_SUITE_P(Charstats, BothPrograms, testing::Values("charfreq", "pairfreq"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
