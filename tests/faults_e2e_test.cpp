// Every program under the faults a hostile but realistic caller can arrange: a standard stream
// closed before the start, standard output on a full disk, a small stack, and too little memory
// at every point of a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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

class EveryProgram : public testing::TestWithParam<Program> {
 protected:
  // Empties the folder but for the file the program reads.
  void Prepare() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry, ignored);
    if (GetParam().input_file)
      WriteFile(dir.File(GetParam().input_file), "0 1 3.14159265 123.456789\n");
  }
  RunResult Run(RunOptions options = {}) {
    Prepare();
    options.input = GetParam().answers;
    options.cwd = dir.path();
    RunResult r = RunProgram(ProgramPath(GetParam().name), options);
    r.out = testing_support::WithoutTheSeconds(r.out);
    return r;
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
    EXPECT_EQ(in.err,
              Prog() + ": cannot read " + GetParam().first_read + ": Bad file descriptor\n");
  } else {
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.out, normal.out);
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
  EXPECT_EQ(err.out, normal.out);
  EXPECT_EQ(Files(), files);
}

// Standard output on a full disk: the write that reaches it fails, and the run ends with the
// one-line message and status 1. No file is made: a program that writes one asks for its name
// first, and every prompt is flushed before its answer is read.
TEST_P(EveryProgram, ReportsAFullDiskUnderStandardOutput) {
  Prepare();
  const auto before = Files();
  RunOptions full;
  full.stdout_path = "/dev/full";
  const RunResult r = Run(full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Prog() + ": write error: No space left on device\n");
  EXPECT_EQ(Files(), before);
}

// A small stack is enough, for a run that goes well and for one that fails: no frame of either
// holds a large buffer. The limit gives the program 32 KiB beside the environment, which lies on
// the stack too: well above what the loader, the C library and the program's frames take (12 to
// 24 KiB with gcc and clang, optimised or not), and below what a 64 KiB block or a 16 KiB quoted
// name on the stack would add.
TEST_P(EveryProgram, RunsWithASmallStack) {
  if (!testing_support::SmallStacksAreTestable())
    GTEST_SKIP() << "the sanitizer's or the emulator's frames are not the program's";
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();

  std::size_t environment = 0;
  for (char** entry = environ; *entry; ++entry)
    environment += std::strlen(*entry) + 1 + sizeof *entry;
  RunOptions small;
  small.stack_limit = 32 * 1024 + environment;
  const RunResult r = Run(small);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, normal.out);
  EXPECT_EQ(Files(), files);

  small.close_stdout = true;
  const RunResult out = Run(small);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, Prog() + ": write error: Bad file descriptor\n");
}

// At every limit on the address space a run either ends as it should or fails with the one-line
// message and exit status 1 before any file is made: never by an exception, an abort or a
// crash. Below some limit the dynamic loader cannot even map the libraries, and the program
// never starts: the loader then ends the process with status 127, which no program uses.
TEST_P(EveryProgram, FailsCleanlyWhateverMemoryItIsDenied) {
  if (!testing_support::AllocationFailuresAreTestable())
    GTEST_SKIP() << "the sanitizer's allocator reports it";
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
      EXPECT_EQ(r.out, normal.out);
      EXPECT_EQ(Files(), files);
      break;
    }
    ++failures;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.rfind(Prog() + ": ", 0) == 0 &&
                r.err.ends_with(": Cannot allocate memory\n") &&
                std::count(r.err.begin(), r.err.end(), '\n') == 1);
    EXPECT_EQ(normal.out.compare(0, r.out.size(), r.out), 0)
        << "the output before the failure differs";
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
  if (!testing_support::AllocationFailuresAreTestable())
    GTEST_SKIP() << "the sanitizer's shadow memory passes the limit";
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
