// The one-number report of funcvalue and the cosine table of cosinelist, run end to end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/run.h"

namespace {

using testing_support::FileExists;
using testing_support::ProgramPath;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// A value as "%.6f" writes it.
std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// ---- funcvalue ----

const std::string kPrompt = "please enter the number you want to compute";

std::string Report(const std::string& input, const std::string& sine, const std::string& cosine,
                   const std::string& root) {
  return "input:\t" + input + "\nsine:\t" + sine + "\ncosine:\t" + cosine + "\nsquare root:\t" +
         root + "\n";
}

RunResult RunFuncvalue(const std::string& answer, RunOptions options = {}) {
  options.input = answer;
  return RunProgram(ProgramPath("funcvalue"), options);
}

TEST(Funcvalue, ReportsTheNumberWithItsSineCosineAndSquareRoot) {
  struct Case {
    const char* answer;
    const char* input;
    const char* sine;
    const char* cosine;
    const char* root;
  } cases[] = {
      {"2\n", "2.000000", "0.909297", "-0.416147", "1.414214"},
      {"0\n", "0.000000", "0.000000", "1.000000", "0.000000"},
      // The number is held in single precision before anything is computed from it.
      {"123.456789\n", "123.456787", "-0.804405", "-0.594081", "11.111111"},
      {"3.14159265\n", "3.141593", "-0.000000", "-1.000000", "1.772454"},
      {"16777217\n", "16777216.000000", "-0.779564", "0.626323", "4096.000000"},
      // Negative zero has a square root: itself.
      {"-0\n", "-0.000000", "-0.000000", "1.000000", "-0.000000"},
      // The answer is read the way "%f" reads it: white space before it is skipped, an exponent
      // and a sign are taken, and whatever follows the number is left unread.
      {" \n\t 2", "2.000000", "0.909297", "-0.416147", "1.414214"},
      {"+0.2e1 and more", "2.000000", "0.909297", "-0.416147", "1.414214"},
      {"2abc\n", "2.000000", "0.909297", "-0.416147", "1.414214"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = RunFuncvalue(c.answer);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kPrompt + Report(c.input, c.sine, c.cosine, c.root));
  }
}

TEST(Funcvalue, ShowsNotANumberAsTheSquareRootOfANegativeNumber) {
  // The fourth line carries the C library's own text for the not-a-number of a negative square
  // root, whose sign differs between machines.
  volatile double negative = -1.0;
  const std::string nan_text = Fixed(std::sqrt(negative));
  ASSERT_NE(nan_text.find("nan"), std::string::npos) << nan_text;

  struct Case {
    const char* answer;
    const char* input;
    const char* sine;
    const char* cosine;
  } cases[] = {
      {"-4\n", "-4.000000", "0.756802", "-0.653644"},
      {"-0.25\n", "-0.250000", "-0.247404", "0.968912"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = RunFuncvalue(c.answer);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kPrompt + Report(c.input, c.sine, c.cosine, nan_text));
  }
}

// A number that cannot be read: the prompt stays, one line on standard error, no report.
TEST(Funcvalue, RefusesAnAnswerThatIsNoNumber) {
  struct Case {
    const char* answer;
    const char* reason;
  } cases[] = {
      {"", "end of input"},    {" \n\t\n", "end of input"}, {"two\n", "not a number"},
      {"-\n", "not a number"}, {".", "not a number"},       {"x2\n", "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = RunFuncvalue(c.answer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(r.err, std::string("funcvalue: cannot read the number: ") + c.reason + "\n");
  }
}

// A number beyond single precision is refused like a count beyond 32 bits, however it is
// written.
TEST(Funcvalue, RefusesANumberBeyondSinglePrecision) {
  for (const char* answer :
       {"1e39\n", "-1e39\n", "0x1p128\n", "340282356779733661637539395458142568448\n"}) {
    SCOPED_TRACE(answer);
    const RunResult r = RunFuncvalue(answer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(r.err, "funcvalue: cannot read the number: out of range\n");
  }
}

// The words inf, infinity and nan are numbers of their own, reported with the C library's
// texts; a number too small for single precision is rounded to zero or a subnormal and reported.
TEST(Funcvalue, TakesTheWordsInfAndNanAndRoundsWhatUnderflows) {
  const double inf = INFINITY;
  volatile double quiet = NAN;
  const double nan = quiet;
  struct Case {
    const char* answer;
    std::string report;
  } cases[] = {
      {"inf\n", Report("inf", Fixed(std::sin(inf)), Fixed(std::cos(inf)), "inf")},
      {"-Infinity\n",
       Report("-inf", Fixed(std::sin(-inf)), Fixed(std::cos(-inf)), Fixed(std::sqrt(-inf)))},
      {"nan\n",
       Report(Fixed(nan), Fixed(std::sin(nan)), Fixed(std::cos(nan)), Fixed(std::sqrt(nan)))},
      {"1e-50\n", Report("0.000000", "0.000000", "1.000000", "0.000000")},
      {"-1e-50\n", Report("-0.000000", "-0.000000", "1.000000", "-0.000000")},
      {"1e-45\n", Report("0.000000", "0.000000", "1.000000", "0.000000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = RunFuncvalue(c.answer);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kPrompt + c.report);
  }
}

TEST(Funcvalue, ReportsAClosedStandardInput) {
  RunOptions options;
  options.close_stdin = true;
  const RunResult r = RunFuncvalue("", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(r.err, "funcvalue: cannot read the number: Bad file descriptor\n");
}

// ---- cosinelist ----

const std::string kAsk = "How many numbers?\t";
const std::string kHeader = "i\tx_i\tCcos(x_i)\n";
const std::string kFourNumbers = "0 1 3.14159265 123.456789";
const char* const kFourRows[] = {
    "1\t0.000000\t1.000000\n",
    "2\t1.000000\t0.540302\n",
    "3\t3.141593\t-1.000000\n",
    "4\t123.456787\t-0.594081\n",
};

// The rows of the first count numbers of kFourNumbers.
std::string FourNumberRows(std::size_t count) {
  std::string rows;
  for (std::size_t i = 0; i < count; ++i) rows += kFourRows[i];
  return rows;
}

class Cosinelist : public testing::Test {
 protected:
  RunResult Run(const std::string& answer, RunOptions options = {}) {
    options.input = answer;
    options.cwd = dir.path();
    return RunProgram(ProgramPath("cosinelist"), options);
  }
  void WriteInput(const std::string& content) { WriteFile(dir.File("input"), content); }
  TempDir dir;
};

TEST_F(Cosinelist, ListsTheFirstNNumbersOfTheFileWithTheirCosines) {
  struct Case {
    const char* file;
    const char* answer;
    std::size_t rows;
  } cases[] = {
      {"0 1 3.14159265 123.456789", "4\n", 4},
      // However the numbers are spread and separated, the rows are the same.
      {"0\n1\n3.14159265\n123.456789\n", "4\n", 4},
      {"\n\n  0\t\t1    3.14159265\r\n\v\f123.456789", "4\n", 4},
      {"0.0e0 +1 314.159265e-2 123.456789", "4\n", 4},
      // Only the first n numbers are read; what follows them is never looked at.
      {"0 1 3.14159265 123.456789 5 6 7\n", "4\n", 4},
      {"0 1 3.14159265 123.456789 not numbers at all", "4\n", 4},
      {"0 1 3.14159265 123.456789", "2\n", 2},
      {"0 1 3.14159265 123.456789", "1\n", 1},
      // The count is read the way "%d" reads it: decimal only, the rest of the answer unread.
      {"0 1 3.14159265 123.456789", " \n +3\n", 3},
      {"0 1 3.14159265 123.456789", "03\n", 3},
      {"0 1 3.14159265 123.456789", "2.9\n", 2},
      {"0 1 3.14159265 123.456789", "4 numbers\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file '" << c.file << "', answer '" << c.answer << "'");
    WriteInput(c.file);
    const RunResult r = Run(c.answer);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kAsk + kHeader + FourNumberRows(c.rows));
  }
}

TEST_F(Cosinelist, FillsTheWholeTableOfAHundredNumbers) {
  // The cosines of -10, -9.75, ..., 14.75.
  const char* const kCosines[100] = {
      "-0.839072", "-0.947580", "-0.997172", "-0.984765", "-0.911130", "-0.780846", "-0.602012",
      "-0.385748", "-0.145500", "0.103794",  "0.346635",  "0.567924",  "0.753902",  "0.893006",
      "0.976588",  "0.999449",  "0.960170",  "0.861192",  "0.708670",  "0.512085",  "0.283662",
      "0.037602",  "-0.210796", "-0.446087", "-0.653644", "-0.820559", "-0.936457", "-0.994130",
      "-0.989992", "-0.924302", "-0.801144", "-0.628174", "-0.416147", "-0.178246", "0.070737",
      "0.315322",  "0.540302",  "0.731689",  "0.877583",  "0.968912",  "1.000000",  "0.968912",
      "0.877583",  "0.731689",  "0.540302",  "0.315322",  "0.070737",  "-0.178246", "-0.416147",
      "-0.628174", "-0.801144", "-0.924302", "-0.989992", "-0.994130", "-0.936457", "-0.820559",
      "-0.653644", "-0.446087", "-0.210796", "0.037602",  "0.283662",  "0.512085",  "0.708670",
      "0.861192",  "0.960170",  "0.999449",  "0.976588",  "0.893006",  "0.753902",  "0.567924",
      "0.346635",  "0.103794",  "-0.145500", "-0.385748", "-0.602012", "-0.780846", "-0.911130",
      "-0.984765", "-0.997172", "-0.947580", "-0.839072", "-0.678394", "-0.475537", "-0.243113",
      "0.004426",  "0.251690",  "0.483305",  "0.684870",  "0.843854",  "0.950371",  "0.997798",
      "0.983187",  "0.907447",  "0.775285",  "0.594921",  "0.377567",  "0.136737",  "-0.112594",
      "-0.354924", "-0.575187",
  };
  // Quarters are exact in single precision, so the second column is known to the last digit;
  // the numbers past the hundredth are never read.
  std::string file;
  std::string rows;
  for (int i = 0; i < 150; ++i) {
    const double x = -10.0 + 0.25 * i;
    file += Fixed(x) + (i % 7 == 6 ? "\n" : " ");
    if (i < 100) rows += std::to_string(i + 1) + "\t" + Fixed(x) + "\t" + kCosines[i] + "\n";
  }
  WriteInput(file);
  const RunResult r = Run("100\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kAsk + kHeader + rows);
  EXPECT_NE(r.out.find("\n100\t14.750000\t"), std::string::npos);
}

// A count of 0 or less lists nothing and needs no file at all.
TEST_F(Cosinelist, ListsNothingForACountOfZeroOrLess) {
  const char* answers[] = {"0\n", "-1\n", "-100\n", "-2147483648\n", "0x10\n"};
  for (const bool with_file : {false, true}) {
    if (with_file) WriteInput(kFourNumbers);
    ASSERT_EQ(FileExists(dir.File("input")), with_file);
    for (const char* answer : answers) {
      SCOPED_TRACE(testing::Message()
                   << (with_file ? "with" : "without") << " input, answer " << answer);
      const RunResult r = Run(answer);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, kAsk + kHeader);
    }
  }
}

// A count that cannot be used ends the dialogue before the header and before any number is read.
TEST_F(Cosinelist, RefusesACountItCannotUse) {
  struct Case {
    const char* answer;
    const char* message;
  } cases[] = {
      {"", "cannot read the count: end of input"},
      {"\n \n", "cannot read the count: end of input"},
      {"four\n", "cannot read the count: not a number"},
      {"-\n", "cannot read the count: not a number"},
      {"+x\n", "cannot read the count: not a number"},
      {"2147483648\n", "cannot read the count: out of range"},
      {"-2147483649\n", "cannot read the count: out of range"},
      {"101\n", "cannot list 101 numbers: at most 100 fit in the table"},
      {"2147483647\n", "cannot list 2147483647 numbers: at most 100 fit in the table"},
  };
  WriteInput(kFourNumbers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = Run(c.answer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kAsk);
    EXPECT_EQ(r.err, std::string("cosinelist: ") + c.message + "\n");
  }
}

// The rows before the number that could not be read stand; no row shows a value not read.
TEST_F(Cosinelist, StopsAtTheFirstNumberTheFileDoesNotHold) {
  struct Case {
    const char* file;
    const char* answer;
    std::size_t rows;
    const char* message;
  } cases[] = {
      {"", "1\n", 0, "cannot read number 1 from 'input': end of input"},
      {"\n \t\n", "3\n", 0, "cannot read number 1 from 'input': end of input"},
      {"0 1", "4\n", 2, "cannot read number 3 from 'input': end of input"},
      {"0 1 3.14159265 123.456789\n\n", "100\n", 4,
       "cannot read number 5 from 'input': end of input"},
      {"0 1 pi 123.456789", "4\n", 2, "cannot read number 3 from 'input': not a number"},
      {"0 - 1", "3\n", 1, "cannot read number 2 from 'input': not a number"},
      {"0,1", "2\n", 1, "cannot read number 2 from 'input': not a number"},
      {"0 1e39 1", "3\n", 1, "cannot read number 2 from 'input': out of range"},
      {"0 1 -0x1p200", "4\n", 2, "cannot read number 3 from 'input': out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file '" << c.file << "', answer '" << c.answer << "'");
    WriteInput(c.file);
    const RunResult r = Run(c.answer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kAsk + kHeader + FourNumberRows(c.rows));
    EXPECT_EQ(r.err, std::string("cosinelist: ") + c.message + "\n");
  }
}

// The words inf and nan are numbers as "%f" reads them, and an underflow is a rounding.
TEST_F(Cosinelist, ListsInfinityNotANumberAndWhatUnderflows) {
  const double inf = INFINITY;
  WriteInput("inf -nan -1e-50");
  const RunResult r = Run("3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kAsk + kHeader + "1\tinf\t" + Fixed(std::cos(inf)) + "\n2\t" +
                       Fixed(-static_cast<double>(NAN)) + "\t" +
                       Fixed(std::cos(-static_cast<double>(NAN))) + "\n3\t-0.000000\t1.000000\n");
}

// The file is opened before the count is read, but never in the place of standard input.
TEST_F(Cosinelist, ReportsAClosedStandardInputThoughTheFileIsThere) {
  WriteInput("3 1 2 0.5 0.25\n");
  RunOptions options;
  options.close_stdin = true;
  const RunResult r = Run("", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kAsk);
  EXPECT_EQ(r.err, "cosinelist: cannot read the count: Bad file descriptor\n");
}

// Without a readable file the dialogue still runs to the header; the first number wanted fails.
TEST_F(Cosinelist, FailsAtTheFirstNumberWhenTheFileCannotBeRead) {
  const RunResult missing = Run("3\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, kAsk + kHeader);
  EXPECT_EQ(missing.err, "cosinelist: cannot open 'input': No such file or directory\n");

  ASSERT_TRUE(std::filesystem::create_directory(dir.File("input")));
  const RunResult directory = Run("1\n");
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.out, kAsk + kHeader);
  EXPECT_EQ(directory.err, "cosinelist: cannot read number 1 from 'input': Is a directory\n");
}

// Opens the FIFO at path for writing once a reader has it open, and fails the test when none
// comes: the open does not wait, so that a program that never opens its end cannot hang the
// test. Returns the descriptor, or -1.
int OpenFifoForWriting(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "no reader opened " << path;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WriteAndClose(int fd, const std::string& text) {
  if (fd < 0) return;
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

// A FIFO named input is opened without waiting for a writer, so a count that reads no number
// ends at once although no writer ever comes.
TEST_F(Cosinelist, NeverWaitsForTheWriterOfAFifoItDoesNotRead) {
  ASSERT_EQ(mkfifo(dir.File("input").c_str(), 0644), 0);
  struct Case {
    const char* answer;
    int status;
    std::string out;
    const char* err;
  } cases[] = {
      {"0\n", 0, kAsk + kHeader, ""},
      {"-7\n", 0, kAsk + kHeader, ""},
      {"101\n", 1, kAsk, "cosinelist: cannot list 101 numbers: at most 100 fit in the table\n"},
      {"seven\n", 1, kAsk, "cosinelist: cannot read the count: not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = Run(c.answer);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// For a count above 0 the numbers come from the FIFO's writer: one that comes while the program
// waits for the first number, one that has written and gone before the count was even typed,
// and one that goes without writing, which ends the input.
TEST_F(Cosinelist, ReadsAFifoFromItsWriter) {
  const std::string input = dir.File("input");
  ASSERT_EQ(mkfifo(input.c_str(), 0644), 0);

  RunResult waiting;
  std::thread program([&] { waiting = Run("3\n"); });
  WriteAndClose(OpenFifoForWriting(input), "0 1\n3.14159265\n");
  program.join();
  EXPECT_EQ(waiting.status, 0);
  EXPECT_EQ(waiting.err, "");
  EXPECT_EQ(waiting.out, kAsk + kHeader + FourNumberRows(3));

  // The count is held back in a FIFO of its own until the writer of input has closed its end.
  const std::string count = dir.File("count");
  ASSERT_EQ(mkfifo(count.c_str(), 0644), 0);
  RunOptions from_count;
  from_count.stdin_path = count;
  RunResult gone;
  program = std::thread([&] { gone = Run("", from_count); });
  const int count_fd = OpenFifoForWriting(count);
  WriteAndClose(OpenFifoForWriting(input), "0 1 3.14159265 123.456789\n");
  WriteAndClose(count_fd, "4\n");
  program.join();
  EXPECT_EQ(gone.status, 0);
  EXPECT_EQ(gone.err, "");
  EXPECT_EQ(gone.out, kAsk + kHeader + FourNumberRows(4));

  RunResult silent;
  program = std::thread([&] { silent = Run("2\n"); });
  WriteAndClose(OpenFifoForWriting(input), "");
  program.join();
  EXPECT_EQ(silent.status, 1);
  EXPECT_EQ(silent.out, kAsk + kHeader);
  EXPECT_EQ(silent.err, "cosinelist: cannot read number 1 from 'input': end of input\n");
}

}  // namespace
