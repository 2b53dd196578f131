// The start of a run, the shared reads, the names and the checked writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "common/names.h"
#include "common/output.h"
#include "common/program.h"
#include "common/read.h"
#include "tests/run.h"

namespace {

// A read-only stream over text, like a pipe that ends after it.
struct Stream {
  explicit Stream(const std::string& text) : data(text) {
    f = data.empty() ? std::fopen("/dev/null", "r") : fmemopen(data.data(), data.size(), "r");
  }
  ~Stream() { std::fclose(f); }
  std::string Rest() {
    std::string rest;
    for (int c; (c = std::getc(f)) != EOF;) rest.push_back(static_cast<char>(c));
    return rest;
  }
  std::string data;
  std::FILE* f;
};

// For every answer that fits 32 bits, the integer read agrees with the C library's "%i" or
// "%d": the same value, and the same text left for the next read.
TEST(ReadInteger, AgreesWithScanfOnEveryInRangeForm) {
  // clang-format off
  const char* answers[] = {"10",   "  \n\t 42 rest", "010",   "0x1A",  "0X1f",   "-0x1a", "+12",
                           "-7",   "08",            "09",    "019",   "0",      "0xg",   "0x",
                           "0x 5", "1e5",           "12abc", "-0",    "00012",  "0777",  "2147483647",
                           "-2147483648", "0x7fffffff", "-0x80000000", "7\n8"};
  // clang-format on
  for (const bool any_base : {true, false}) {
    for (const char* answer : answers) {
      SCOPED_TRACE(std::string(any_base ? "%i " : "%d ") + answer);
      Stream ours(answer), theirs(answer);
      int32_t value = -1;
      int expected = -2;
      ASSERT_EQ(std::fscanf(theirs.f, any_base ? "%i" : "%d", &expected), 1);
      ASSERT_EQ(ReadInteger(ours.f, any_base, value), ReadStatus::kOk);
      EXPECT_EQ(value, expected);
      EXPECT_EQ(ours.Rest(), theirs.Rest());
    }
  }
}

TEST(ReadInteger, RefusesWhatIsNoNumber) {
  struct Case {
    const char* answer;
    ReadStatus status;
    const char* rest;
  } cases[] = {
      {"", ReadStatus::kEnd, ""},
      {"  \n ", ReadStatus::kEnd, ""},
      {"abc", ReadStatus::kMalformed, "abc"},
      {"-x", ReadStatus::kMalformed, "x"},
      {"+", ReadStatus::kMalformed, ""},
      {"- 5", ReadStatus::kMalformed, " 5"},
      {"2147483648 next", ReadStatus::kOutOfRange, " next"},
      {"-2147483649", ReadStatus::kOutOfRange, ""},
      {"99999999999999999999999", ReadStatus::kOutOfRange, ""},
      {"0xffffffff", ReadStatus::kOutOfRange, ""},
      {"040000000000", ReadStatus::kOutOfRange, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Stream in(c.answer);
    int32_t value = 77;
    EXPECT_EQ(ReadInteger(in.f, true, value), c.status);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(in.Rest(), c.rest);
  }
}

TEST(ReadFileName, TakesOneWordAfterAnother) {
  const std::string long_name(4000, 'n');
  Stream in(" \t\n" + long_name + "\nnext  last");
  std::string name;
  ASSERT_EQ(ReadFileName(in.f, name), ReadStatus::kOk);
  EXPECT_EQ(name, long_name);
  ASSERT_EQ(ReadFileName(in.f, name), ReadStatus::kOk);
  EXPECT_EQ(name, "next");
  ASSERT_EQ(ReadFileName(in.f, name), ReadStatus::kOk);
  EXPECT_EQ(name, "last");
  EXPECT_EQ(ReadFileName(in.f, name), ReadStatus::kEnd);
}

TEST(ReadFileName, LeavesTheWhiteSpaceThatEndsIt) {
  Stream in("name\n rest");
  std::string name;
  ASSERT_EQ(ReadFileName(in.f, name), ReadStatus::kOk);
  EXPECT_EQ(in.Rest(), "\n rest");
}

TEST(ReadReal, ReadsSinglePrecision) {
  Stream in("123.456789 abc");
  float x = 0;
  ASSERT_EQ(ReadReal(in.f, x), ReadStatus::kOk);
  EXPECT_EQ(x, 123.456789f);
  EXPECT_EQ(ReadReal(in.f, x), ReadStatus::kMalformed);
  Stream empty("  ");
  EXPECT_EQ(ReadReal(empty.f, x), ReadStatus::kEnd);
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every form "%f" takes gives the same value, bit for bit, and leaves the same text: the words
// in any case, hexadecimal constants, exponents that break off, a point after 0x alone.
TEST(ReadReal, AgreesWithScanfOnEveryFormItTakes) {
  // clang-format off
  const char* answers[] = {
      "1.5",         "  \n\t-2.5e3x",  "+.5",          "5.",          "00012.50",    "1e",
      "1e+",         "1e-x",          "2E+2",         "1.5.5",       "1e5e5",       "1e+-5",
      "0x1.8p1",     "0X1P-2",        "0x1p",         "0x1p-",       "0xe",         "0x1e2",
      "0x.",         "-0x.p1",        "0x.8",         "0xAbC.dEf",   "inf",         "-INFINITY",
      "+Inf rest",   "infx",          "nan",          "-nan",        "NaN(1)",      "nanx",
      "-0",          "0",             "1e-45",        "1e-50",       "-1e-50",      "3.4028235e38",
      "0x1.fffffep127", "340282356779733661637539395458142568447.9", "123.456789\n", "08",
      "0.1e", "7a",
  };
  // clang-format on
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    Stream ours(answer), theirs(answer);
    float value = -1, expected = -2;
    ASSERT_EQ(std::fscanf(theirs.f, "%f", &expected), 1);
    ASSERT_EQ(ReadReal(ours.f, value), ReadStatus::kOk);
    EXPECT_TRUE(SameFloat(value, expected)) << value << " against " << expected;
    EXPECT_EQ(ours.Rest(), theirs.Rest());
  }
}

// Refused as "%f" refuses them, with the same characters consumed; the value stays as it was.
TEST(ReadReal, RefusesWhatIsNoNumber) {
  struct Case {
    const char* answer;
    ReadStatus status;
    const char* rest;
  } cases[] = {
      {"", ReadStatus::kEnd, ""},
      {"  \n ", ReadStatus::kEnd, ""},
      {"abc", ReadStatus::kMalformed, "abc"},
      {"-", ReadStatus::kMalformed, ""},
      {"- 5", ReadStatus::kMalformed, " 5"},
      {".", ReadStatus::kMalformed, ""},
      {".e5", ReadStatus::kMalformed, "e5"},
      {"e5", ReadStatus::kMalformed, "e5"},
      {"0x", ReadStatus::kMalformed, ""},
      {"-0x z", ReadStatus::kMalformed, " z"},
      {"0xp1", ReadStatus::kMalformed, "p1"},
      {"infin 1", ReadStatus::kMalformed, "1"},
      {"in", ReadStatus::kMalformed, ""},
      {"nax", ReadStatus::kMalformed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Stream ours(c.answer), theirs(c.answer);
    float value = 77, ignored = 0;
    EXPECT_EQ(ReadReal(ours.f, value), c.status);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(ours.Rest(), c.rest);
    EXPECT_EQ(std::fscanf(theirs.f, "%f", &ignored), c.status == ReadStatus::kEnd ? EOF : 0);
    EXPECT_EQ(theirs.Rest(), c.rest);
  }
}

// A number too large for single precision is out of range like an Integer that does not fit;
// the number is consumed whole, and the value stays as it was.
TEST(ReadReal, RefusesANumberBeyondSinglePrecision) {
  // clang-format off
  const char* answers[] = {"1e39 rest", "-1e39 rest", "0x1p128 rest", "1e999999999999 rest",
                           // The threshold of overflow itself rounds to the even neighbour, past
                           // the largest float.
                           "340282356779733661637539395458142568448 rest"};
  // clang-format on
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    Stream in(answer);
    float value = 77;
    EXPECT_EQ(ReadReal(in.f, value), ReadStatus::kOutOfRange);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(in.Rest(), " rest");
  }
}

// However many digits a number has, its value is the correctly rounded one of the whole text,
// as strtof gives it, although the read keeps only a fixed part of it.
TEST(ReadReal, RoundsATextOfAnyLengthAsAWhole) {
  const std::string half =
      "1.000000059604644775390625";  // exactly halfway from 1 to the next float
  const std::string many(30000, '7');
  const std::string texts[] = {
      half,                                                     // a tie: rounds to the even 1
      half + std::string(20000, '0') + "1",                     // just past the tie: rounds up
      "1.0000000596046447753906249" + std::string(20000, '9'),  // just before it: rounds down
      "1" + std::string(40000, '0') + "e-40000",                // 1
      "0." + std::string(40000, '0') + "25e40000",              // 0.25
      "-0x1." + std::string(20000, '0') + "1p0",                // just past -1
      "0x" + many + "p-120000",
      many + "e-29990",
      "0." + many,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    Stream in(text + " rest");
    float value = 0;
    ASSERT_EQ(ReadReal(in.f, value), ReadStatus::kOk);
    EXPECT_TRUE(SameFloat(value, std::strtof(text.c_str(), nullptr))) << value;
    EXPECT_EQ(in.Rest(), " rest");
  }
  Stream tie(half);
  float value = 0;
  ASSERT_EQ(ReadReal(tie.f, value), ReadStatus::kOk);
  EXPECT_EQ(value, 1.0f);
}

// The boundaries of the rounding with the most significant digits, up to 113, are the ties
// between neighbouring floats at the bottom of the range: the read keeps enough digits to tell
// each from a number that passes it only beyond the 128 digits the read holds.
TEST(ReadReal, TellsTheLongestTiesFromTheNumbersJustPastThem) {
  for (const int64_t odd : {int64_t{1}, int64_t{3}, int64_t{5}, (int64_t{1} << 24) - 1,
                            (int64_t{1} << 24) + 1, (int64_t{1} << 25) - 1}) {
    // odd * 2^-150 lies halfway between two multiples of 2^-149, the spacing of floats there;
    // 150 decimals write it exactly.
    char tie[200];
    std::snprintf(tie, sizeof tie, "%.150f", std::ldexp(static_cast<double>(odd), -150));
    const int64_t even = (odd - 1) / 2 % 2 == 0 ? (odd - 1) / 2 : (odd + 1) / 2;
    const struct {
      std::string text;
      float expected;
    } cases[] = {
        {tie, std::ldexp(static_cast<float>(even), -149)},
        {tie + std::string(29, '0') + "1", std::ldexp(static_cast<float>((odd + 1) / 2), -149)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      Stream in(c.text + " rest");
      float value = 0;
      ASSERT_EQ(ReadReal(in.f, value), ReadStatus::kOk);
      EXPECT_TRUE(SameFloat(value, c.expected)) << value;
      EXPECT_TRUE(SameFloat(value, std::strtof(c.text.c_str(), nullptr))) << value;
      EXPECT_EQ(in.Rest(), " rest");
    }
  }
}

// A stream that yields its text and then fails every read with EIO, as a disk or a terminal
// that goes away in the middle of an answer does.
struct FailingStream {
  explicit FailingStream(const std::string& content) : text(content) {
    f = fopencookie(this, "r", {Read, nullptr, nullptr, nullptr});
  }
  ~FailingStream() { std::fclose(f); }
  FailingStream(const FailingStream&) = delete;
  FailingStream& operator=(const FailingStream&) = delete;
  static ssize_t Read(void* cookie, char* buf, std::size_t size) {
    auto* self = static_cast<FailingStream*>(cookie);
    if (self->taken == self->text.size()) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min(size, self->text.size() - self->taken);
    std::memcpy(buf, self->text.data() + self->taken, n);
    self->taken += n;
    return static_cast<ssize_t>(n);
  }
  std::string text;
  std::size_t taken = 0;
  std::FILE* f;
};

// Whatever a read had taken when the error came, the answer is not read: the typed answer may
// have gone on.
TEST(Reads, AReadErrorInsideAnAnswerIsAnError) {
  enum Reader { kInteger, kReal, kFileName };
  struct Case {
    Reader reader;
    const char* text;
  } cases[] = {
      {kInteger, ""}, {kInteger, "  "}, {kInteger, "12"},    {kInteger, "-"},  {kInteger, "0x"},
      {kReal, ""},    {kReal, "  "},    {kReal, "12"},       {kReal, "1.5e"},  {kReal, "1e5"},
      {kReal, "-"},   {kReal, "0x1p"},  {kReal, "0x"},       {kReal, "inf"},   {kReal, "infin"},
      {kReal, "."},   {kReal, "1e39"},  {kFileName, "name"}, {kFileName, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reader " << c.reader << ", text '" << c.text << "'");
    FailingStream in(c.text);
    int32_t integer = 0;
    float real = 0;
    std::string word;
    errno = 0;
    ReadStatus status = ReadStatus::kOk;
    switch (c.reader) {
      case kInteger:
        status = ReadInteger(in.f, true, integer);
        break;
      case kReal:
        status = ReadReal(in.f, real);
        break;
      case kFileName:
        status = ReadFileName(in.f, word);
        break;
    }
    EXPECT_EQ(status, ReadStatus::kError);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(real, 0);
  }
}

// Every name the system can open is read whole; one byte more can never be opened, and the read
// stops there.
TEST(ReadFileName, TakesEveryNameTheSystemAccepts) {
  const std::string longest(kMaxNameLength, 'n');
  Stream fits(" " + longest + " rest");
  std::string name;
  ASSERT_EQ(ReadFileName(fits.f, name), ReadStatus::kOk);
  EXPECT_EQ(name, longest);
  EXPECT_EQ(fits.Rest(), " rest");

  Stream too_long(longest + "nx rest");
  errno = 0;
  EXPECT_EQ(ReadFileName(too_long.f, name), ReadStatus::kError);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(too_long.Rest(), "x rest");
}

TEST(QuoteName, EscapesEveryByteThatDoesNotPrintAsItself) {
  struct Case {
    std::string name;
    const char* shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"a b\\c'd~", "a b\\c'd~"},
      {"", ""},
      {"\033[31mred", "\\033[31mred"},
      {"tab\there\n", "tab\\011here\\012"},
      {std::string("in\0.txt", 7), "in\\000.txt"},
      {"\x7f", "\\177"},
      {"\xff", "\\377"},
      // Valid UTF-8 stands, whatever its length; a control character in it does not.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
      {"\xc2\x9b"
       "31m",
       "\\302\\23331m"},
      // Cut short, overlong, a surrogate, past U+10FFFF.
      {"\xc3", "\\303"},
      {"\xe2\x82", "\\342\\202"},
      {"\xc0\xaf", "\\300\\257"},
      {"\xed\xa0\x80", "\\355\\240\\200"},
      {"\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_STREQ(QuoteName(c.name), c.shown);
  }

  // Even the longest name made only of bytes to escape fits; a longer one is cut.
  const std::string controls(kMaxNameLength, '\x01');
  const std::string shown = QuoteName(controls);
  EXPECT_EQ(shown.size(), 4 * kMaxNameLength);
  EXPECT_EQ(shown.substr(shown.size() - 8), "\\001\\001");
  const std::string cut = QuoteName(std::string(2 * kMaxNameLength, '\x01'));
  EXPECT_EQ(cut.substr(cut.size() - 7), "\\001...");
}

// Every code, 32 to a line: 'c' where a report writes the character itself, '.' where it
// leaves the field empty.
TEST(PrintableCode, IsEveryCodeFromThirtyTwoToTwoFiftyFour) {
  const char* const kShown[8] = {
      "................................",  // 0 to 31
      "cccccccccccccccccccccccccccccccc",  // 32 to 63
      "cccccccccccccccccccccccccccccccc",  // 64 to 95
      "cccccccccccccccccccccccccccccccc",  // 96 to 127
      "cccccccccccccccccccccccccccccccc",  // 128 to 159
      "cccccccccccccccccccccccccccccccc",  // 160 to 191
      "cccccccccccccccccccccccccccccccc",  // 192 to 223
      "ccccccccccccccccccccccccccccccc.",  // 224 to 255
  };
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(IsPrintableCode(code), kShown[code / 32][code % 32] == 'c') << code;
}

TEST(CheckedOutputDeathTest, AFullDiskIsReported) {
  EXPECT_EXIT(
      {
        StartProgram("tool");
        std::FILE* f = std::fopen("/dev/full", "w");
        PrintOut(f, "/dev/full", "%s\n", "data");
        CloseOut(f, "/dev/full");
        std::exit(0);
      },
      testing::ExitedWithCode(1), "^tool: cannot write '/dev/full': No space left on device\n$");
}

// Standard output is closed by CloseOut, and the message of a failure must not use it again.
// The C library lets the standard streams be set, so standard output here is a stream whose
// writes fail; the child process starts afresh with freed memory poisoned and no cache of freed
// blocks, so that a use of the released stream crashes instead of passing unseen.
#ifdef __GLIBC__
TEST(CheckedOutputDeathTest, AFailedCloseOfStandardOutputNeverTouchesItAgain) {
  // The threadsafe style starts the test program anew, which an emulated program cannot do
  // without the system's help.
  if (!testing_support::EmulatorPrefix().empty())
    GTEST_SKIP() << "needs a program this machine can start";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=90", 1);
  const auto close_failing_stdout = [] {
    const auto fail = [](void*, const char*, std::size_t) -> ssize_t {
      errno = EIO;
      return -1;
    };
    StartProgram("tool");
    stdout = fopencookie(nullptr, "w", {nullptr, fail, nullptr, nullptr});
    PrintOut(stdout, nullptr, "%s\n", "data");
    CloseOut(stdout, nullptr);
    std::exit(0);
  };
  EXPECT_EXIT(close_failing_stdout(), testing::ExitedWithCode(1),
              "^tool: write error: Input/output error\n$");
  unsetenv("GLIBC_TUNABLES");
  GTEST_FLAG_SET(death_test_style, style);
}
#endif

TEST(CheckedOutputDeathTest, DieAppendsTheReasonAfterAColon) {
  EXPECT_EXIT(
      {
        StartProgram("tool");
        errno = ENOENT;
        Die("cannot open '%s':", "x");
      },
      testing::ExitedWithCode(1), "^tool: cannot open 'x': No such file or directory\n$");
  EXPECT_EXIT(
      {
        StartProgram("tool");
        DieUnread("the count", ReadStatus::kEnd);
      },
      testing::ExitedWithCode(1), "^tool: cannot read the count: end of input\n$");
}

// The descriptor open on fd, as its device and inode, or {-1, -1} when fd is closed.
std::pair<long, long> OpenFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {-1, -1};
  return {static_cast<long>(st.st_dev), static_cast<long>(st.st_ino)};
}

// A closed standard descriptor is filled so that every use of it fails as it would closed, and
// no file opened later lands on it; open ones are left as they are.
TEST(StartProgramDeathTest, FillsClosedStandardDescriptorsTheWrongWayRound) {
  const auto all_closed = [] {
    close(0);
    close(1);
    close(2);
    StartProgram("tool");
    char c = 0;
    const bool filled = (fcntl(0, F_GETFL) & O_ACCMODE) == O_WRONLY &&
                        (fcntl(1, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                        (fcntl(2, F_GETFL) & O_ACCMODE) == O_RDONLY;
    const bool fail_as_closed = read(0, &c, 1) == -1 && errno == EBADF && write(1, "x", 1) == -1 &&
                                errno == EBADF && write(2, "x", 1) == -1 && errno == EBADF;
    const int next = open("/dev/null", O_RDONLY);
    std::_Exit(filled && fail_as_closed && next > 2 ? 0 : 2);
  };
  EXPECT_EXIT(all_closed(), testing::ExitedWithCode(0), "");

  const auto error_closed = [] {
    const auto in = OpenFile(0), out = OpenFile(1);
    close(2);
    StartProgram("tool");
    const bool kept = OpenFile(0) == in && OpenFile(1) == out && in.first != -1;
    const bool filled = (fcntl(2, F_GETFL) & O_ACCMODE) == O_RDONLY;
    std::_Exit(kept && filled ? 0 : 2);
  };
  EXPECT_EXIT(error_closed(), testing::ExitedWithCode(0), "");
}

// After StartProgram an allocation that fails ends the program with the one-line message.
TEST(StartProgramDeathTest, AFailedAllocationEndsTheProgramWithAMessage) {
  if (!testing_support::AllocationFailuresAreTestable())
    GTEST_SKIP() << "the sanitizer's allocator reports it";
  const auto allocate = [] {
    StartProgram("tool");
    const rlimit limit = {std::size_t{1} << 30, std::size_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
    volatile std::size_t size = std::size_t{2} << 30;
    char* p = static_cast<char*>(::operator new(size));
    p[0] = 1;
    std::exit(p[0]);
  };
  EXPECT_EXIT(allocate(), testing::ExitedWithCode(1), "^tool: Cannot allocate memory\n$");
}

}  // namespace
