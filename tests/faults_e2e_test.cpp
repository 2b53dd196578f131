// Every program under the faults a hostile but realistic caller can arrange: a standard stream
// closed before the start, and too little memory at every point of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/run.h"

namespace {

using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// A program with the answers of a run that goes well, the files that run needs and the first
// answer it reads.
struct Program {
  const char* name;
  const char* answers;
  const char* input_file;  // the file the program reads, written before each run, or nullptr
  const char* first_read;  // what the first read is called in a message, or nullptr
  bool allocates;          // whether the run takes memory of its own: a table, a block, a stream
};

const Program kPrograms[] = {
    {"primes-cached", "20000 p.txt\n", nullptr, "the count", true},
    {"primes-trial", "500 p.txt\n", nullptr, "the count", true},
    {"sinetable", "0 1 0.25\n", nullptr, "the minimum", false},
    {"charfreq", "in out\n", "in", "the input file name", true},
    {"pairfreq", "in out\n", "in", "the input file name", true},
    {"funcvalue", "2\n", nullptr, "the number", false},
    {"cosinelist", "2\n", "input", "the count", true},
    {"greeting", "", nullptr, nullptr, false},
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// Standard output with the seconds of the prime programs' elapsed-time line left out: they are
// whole seconds of the wall clock, so two runs of one search differ where only one of them
// straddles a second boundary.
std::string WithoutSeconds(std::string out) {
  const std::string before = "\nUsing ", after = " sec. \n";
  const std::size_t from = out.find(before);
  const std::size_t to = from == std::string::npos ? std::string::npos : out.find(after, from);
  if (to != std::string::npos) out.replace(from + before.size(), to - from - before.size(), "S");
  return out;
}

class EveryProgram : public testing::TestWithParam<Program> {
 protected:
  // Empties the folder but for the file the program reads.
  void Prepare() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry, ignored);
    if (GetParam().input_file) WriteFile(dir.File(GetParam().input_file), "0 1 3.14159265 123.456789\n");
  }
  RunResult Run(RunOptions options = {}) {
    Prepare();
    options.input = GetParam().answers;
    options.cwd = dir.path();
    return RunProgram(ProgramPath(GetParam().name), options);
  }
  // The files of the folder with what they hold.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      files.push_back(entry.path().filename().string() + ": " + ReadFile(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string Prog() const { return GetParam().name; }
  TempDir dir;
};

// A closed standard stream fails as "Bad file descriptor" wherever it is used, and no file the
// program opens takes its place.
TEST_P(EveryProgram, FailsOnAClosedStandardStreamAsOnABadDescriptor) {
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();

  RunOptions no_input;
  no_input.close_stdin = true;
  const RunResult in = Run(no_input);
  if (GetParam().first_read) {
    EXPECT_EQ(in.status, 1);
    EXPECT_EQ(in.err, Prog() + ": cannot read " + GetParam().first_read + ": Bad file descriptor\n");
  } else {
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(WithoutSeconds(in.out), WithoutSeconds(normal.out));
  }

  RunOptions no_output;
  no_output.close_stdout = true;
  const RunResult out = Run(no_output);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, Prog() + ": write error: Bad file descriptor\n");

  // Without standard error a run that goes well goes as well.
  RunOptions no_error;
  no_error.close_stderr = true;
  const RunResult err = Run(no_error);
  EXPECT_EQ(err.status, 0);
  EXPECT_EQ(WithoutSeconds(err.out), WithoutSeconds(normal.out));
  EXPECT_EQ(Files(), files);
}

// At every limit on the address space a run either ends as it should or fails with the one-line
// message and exit status 1 before any file is made: never by an exception, an abort or a
// crash. Below some limit the dynamic loader cannot even map the libraries, and the program
// never starts: the loader then ends the process with status 127, which no program uses.
TEST_P(EveryProgram, FailsCleanlyWhateverMemoryItIsDenied) {
  if (!testing_support::AllocationFailuresAreTestable()) GTEST_SKIP() << "the sanitizer's allocator reports it";
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();
  Prepare();
  const auto before = Files();

  constexpr std::size_t kStep = 32 * 1024;
  std::size_t failures = 0;
  for (std::size_t limit = 2 * 1024 * 1024;; limit += kStep) {
    ASSERT_LT(limit, std::size_t{1} << 30) << "the program never ran to its end";
    RunOptions options;
    options.address_space_limit = limit;
    const RunResult r = Run(options);
    SCOPED_TRACE(testing::Message() << "limit " << limit << ": " << r.err);
    if (r.status == 127) continue;
    if (r.status == 0) {
      EXPECT_EQ(WithoutSeconds(r.out), WithoutSeconds(normal.out));
      EXPECT_EQ(Files(), files);
      break;
    }
    ++failures;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.rfind(Prog() + ": ", 0) == 0 && r.err.ends_with(": Cannot allocate memory\n") &&
                std::count(r.err.begin(), r.err.end(), '\n') == 1);
    const std::string shown = WithoutSeconds(r.out);
    EXPECT_EQ(WithoutSeconds(normal.out).compare(0, shown.size(), shown), 0) << "the output before the failure differs";
    EXPECT_EQ(Files(), before);
  }
  if (GetParam().allocates) {
    EXPECT_GT(failures, 0u) << "no limit made the program itself fail";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryProgram, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A number of twenty million digits is read in the memory of a short one.
TEST(LongNumbers, AreReadInFixedMemory) {
  if (!testing_support::AllocationFailuresAreTestable()) GTEST_SKIP() << "the sanitizer's shadow memory passes the limit";
  RunOptions options;
  options.input = "1" + std::string(20000000, '0') + "e-20000000\n";
  options.address_space_limit = 32 * 1024 * 1024;
  const RunResult r = RunProgram(ProgramPath("funcvalue"), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "please enter the number you want to compute"
            "input:\t1.000000\nsine:\t0.841471\ncosine:\t0.540302\nsquare root:\t1.000000\n");
}

}  // namespace
