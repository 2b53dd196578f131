// The greeting, run end to end.
#include <gtest/gtest.h>

#include <string>

#include "tests/run.h"

namespace {

using testing_support::ProgramPath;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;

// The program never reads standard input, so what it holds, or whether it is open at all,
// changes nothing.
TEST(Greeting, WritesItsLineThreeTimesWhateverStandardInputHolds) {
  RunOptions empty;
  RunOptions closed;
  closed.close_stdin = true;
  RunOptions fed;
  fed.input = "some answer\n42\n";
  for (const RunOptions& options : {empty, closed, fed}) {
    SCOPED_TRACE(options.close_stdin ? "closed" : "input '" + options.input + "'");
    const RunResult r = RunProgram(ProgramPath("greeting"), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "hello\tworld\nhello\tworld\nhello\tworld\n");
  }
}

}  // namespace
