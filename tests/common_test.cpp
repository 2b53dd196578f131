// The shared reads and checked writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/io.h"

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
  const char* answers[] = {"10",   "  \n\t 42 rest", "010",   "0x1A",  "0X1f",   "-0x1a", "+12",
                           "-7",   "08",            "09",    "019",   "0",      "0xg",   "0x",
                           "0x 5", "1e5",           "12abc", "-0",    "00012",  "0777",  "2147483647",
                           "-2147483648", "0x7fffffff", "-0x80000000", "7\n8"};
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

TEST(ReadWord, TakesOneWordOfAnyLength) {
  const std::string long_name(5000, 'n');
  Stream in(" \t\n" + long_name + "\nnext  last");
  std::string word;
  ASSERT_EQ(ReadWord(in.f, word), ReadStatus::kOk);
  EXPECT_EQ(word, long_name);
  ASSERT_EQ(ReadWord(in.f, word), ReadStatus::kOk);
  EXPECT_EQ(word, "next");
  ASSERT_EQ(ReadWord(in.f, word), ReadStatus::kOk);
  EXPECT_EQ(word, "last");
  EXPECT_EQ(ReadWord(in.f, word), ReadStatus::kEnd);
}

TEST(ReadWord, LeavesTheWhiteSpaceThatEndsIt) {
  Stream in("name\n rest");
  std::string word;
  ASSERT_EQ(ReadWord(in.f, word), ReadStatus::kOk);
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

TEST(PrintableCode, CoversThirtyTwoToTwoFiftyFour) {
  EXPECT_FALSE(IsPrintableCode(0));
  EXPECT_FALSE(IsPrintableCode(31));
  EXPECT_TRUE(IsPrintableCode(32));
  EXPECT_TRUE(IsPrintableCode(127));
  EXPECT_TRUE(IsPrintableCode(254));
  EXPECT_FALSE(IsPrintableCode(255));
}

TEST(CheckedOutputDeathTest, AFullDiskIsReported) {
  EXPECT_EXIT(
      {
        std::FILE* f = std::fopen("/dev/full", "w");
        PrintOut("tool", f, "/dev/full", "%s\n", "data");
        CloseOut("tool", f, "/dev/full");
        std::exit(0);
      },
      testing::ExitedWithCode(1), "^tool: cannot write '/dev/full': No space left on device\n$");
}

TEST(CheckedOutputDeathTest, DieAppendsTheReasonAfterAColon) {
  EXPECT_EXIT(
      {
        errno = ENOENT;
        Die("tool", "cannot open '%s':", "x");
      },
      testing::ExitedWithCode(1), "^tool: cannot open 'x': No such file or directory\n$");
  EXPECT_EXIT(DieUnread("tool", "the count", ReadStatus::kEnd), testing::ExitedWithCode(1),
              "^tool: cannot read the count: end of input\n$");
}

}  // namespace
