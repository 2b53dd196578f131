// Every program under the faults a hostile but realistic caller can arrange: a standard stream
// closed before the start, standard output on a full disk or under a file size limit, a failing
// lock or sync, a small stack, and too little memory at every point of a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/entries.h"
#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::AllFacts;
using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::Failure;
using testing_support::FindFacts;
using testing_support::ProgramFacts;
using testing_support::ProgramNames;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::Setup;
using testing_support::TempDir;
using testing_support::WriteFile;

// A build of a program, with what the tests know of the program: every program, and every
// variant of one, goes through each fault. A program without facts has no build here, and
// fails ProgramFacts.CoverEveryProgramOfTheBuildAndNoOther instead.
struct Program : ProgramFacts {
  std::string file;  // the build to run
};

std::vector<Program> EveryBuild() {
  std::vector<Program> programs;
  for (const Build& build : BuildsOf())
    if (const ProgramFacts* facts = FindFacts(build.program))
      programs.push_back({*facts, build.file});
  return programs;
}

void PrintTo(const Program& program, std::ostream* os) { *os << program.file; }

// The facts cover exactly the programs of the build: a program added to the build without them,
// or the facts of one no longer built, fail here by name. Every program can fail, on a closed
// standard output if on nothing else, and so every catalogue of failures holds some.
TEST(ProgramFacts, CoverEveryProgramOfTheBuildAndNoOther) {
  std::vector<std::string> covered;
  for (const ProgramFacts& facts : AllFacts()) covered.emplace_back(facts.name);
  std::vector<std::string> programs = ProgramNames();
  for (const std::string& program : programs)
    if (!FindFacts(program))
      ADD_FAILURE() << "the program '" << program
                    << "' of the build has no facts in tests/programs.cpp";
  for (const std::string& name : covered)
    if (std::find(programs.begin(), programs.end(), name) == programs.end())
      ADD_FAILURE() << "tests/programs.cpp holds facts of '" << name
                    << "', which is no program of the build";
  for (const ProgramFacts& facts : AllFacts())
    EXPECT_FALSE(facts.failures.empty()) << "no failures of '" << facts.name << "'";
  std::sort(covered.begin(), covered.end());
  std::sort(programs.begin(), programs.end());
  EXPECT_EQ(covered, programs);
}

// Whether the setup makes the system's calls fail, which only some systems allow.
bool FailsCalls(Setup setup) {
  return setup == Setup::kLockFails || setup == Setup::kReportLockFails ||
         setup == Setup::kTruncateFails || setup == Setup::kSyncFails;
}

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
    RunResult r = RunProgram(ProgramPath(GetParam().file), options);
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
  // Sets the folder and the options up for a run of the failure, the options beside them taken
  // from options; none where this system cannot have the failure.
  std::optional<RunOptions> FailingRun(const Failure& failure, RunOptions options) {
    if (FailsCalls(failure.setup) && !testing_support::FailingCallsAreTestable()) return {};
    if (failure.setup == Setup::kTooLittleMemory &&
        !testing_support::AllocationFailuresAreTestable())
      return {};
    Prepare();
    options.input = failure.answers;
    options.cwd = dir.path();
    options.close_stdin = failure.setup == Setup::kStdinClosed;
    options.close_stdout = failure.setup == Setup::kStdoutClosed;
    if (failure.setup == Setup::kStdoutFull) options.stdout_path = "/dev/full";
    if (failure.setup == Setup::kTooLittleMemory) options.address_space_limit = 64 << 20;
    if (failure.setup == Setup::kStdoutLimited) options.stdout_path = "limited";
    if (failure.setup == Setup::kStdoutLimited || failure.setup == Setup::kFileLimited)
      options.file_size_limit = 0;
    if (failure.setup == Setup::kLockFails) options.flock_error = EIO;
    if (failure.setup == Setup::kReportLockFails) options.exclusive_flock_error = ENOMEM;
    if (failure.setup == Setup::kTruncateFails) options.ftruncate_error = EIO;
    if (failure.setup == Setup::kSyncFails) options.fsync_error = EIO;
    if (failure.setup == Setup::kNoInputFile || failure.setup == Setup::kInputIsAFolder)
      std::filesystem::remove(dir.File(GetParam().input_file));
    if (failure.setup == Setup::kInputIsAFolder)
      std::filesystem::create_directory(dir.File(GetParam().input_file));
    return options;
  }
  std::string Prog() const { return GetParam().name; }
  TempDir dir;
};

// Each failure of the program's catalogue ends the run with its message and status 1, on every
// system: with the stack the system gives, under a sanitizer or an emulator too.
// RunsAndFailsWithinASmallStack makes the same runs again within a small stack, where one can
// be had.
TEST_P(EveryProgram, FailsWithTheMessageOfEachFailure) {
  for (const Failure& failure : GetParam().failures) {
    SCOPED_TRACE(testing::Message() << "answers '" << failure.answers.substr(0, 40) << "'");
    const std::optional<RunOptions> options = FailingRun(failure, {});
    if (!options) continue;
    const RunResult r = RunProgram(ProgramPath(GetParam().file), *options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Prog() + ": " + failure.message + "\n");
  }
}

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

// Standard output on a file under a file size limit (ulimit -f): the first write fails with
// "File too large", which is reported like any failed write, where SIGXFSZ would end the run
// without a word.
TEST_P(EveryProgram, ReportsAFileSizeLimitUnderStandardOutput) {
  Prepare();
  const auto before = Files();
  TempDir elsewhere;
  RunOptions limited;
  limited.stdout_path = elsewhere.File("out");
  limited.file_size_limit = 0;
  const RunResult r = Run(limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Prog() + ": write error: File too large\n");
  EXPECT_EQ(ReadFile(elsewhere.File("out")), "");
  EXPECT_EQ(Files(), before);
}

// A table larger than the limit is written as far as the limit lets it, and then the run ends
// with the message and status 1.
TEST(FileSizeLimit, CutsTheSineTableWithAMessage) {
  for (const Build& build : BuildsOf({"sinetable"})) {
    SCOPED_TRACE(build.file);
    TempDir dir;
    RunOptions options;
    options.input = "0 1000 0.001\n";
    options.stdout_path = dir.File("whole");
    ASSERT_EQ(RunProgram(ProgramPath(build.file), options).status, 0);
    const std::string whole = ReadFile(dir.File("whole"));
    constexpr std::size_t kLimit = 100000;
    ASSERT_GT(whole.size(), kLimit);

    options.stdout_path = dir.File("cut");
    options.file_size_limit = kLimit;
    const RunResult r = RunProgram(ProgramPath(build.file), options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sinetable: write error: File too large\n");
    EXPECT_EQ(ReadFile(dir.File("cut")), whole.substr(0, kLimit));
  }
}

// Whether the programs are linked statically, which changes how a run that cannot even start
// for want of memory ends.
constexpr bool kStatic = SMALLTOOLS_STATIC_PROGRAMS;

// Where a scan of limits on the address space starts: below the size of any program where they
// are linked statically (see StartUpFailed), and at 2 MiB, where only the loader fails, otherwise.
constexpr std::size_t kFirstLimit = kStatic ? 256 * 1024 : 2 * 1024 * 1024;

// Whether a run under a limit on the address space ended before it got as far as the program.
// The dynamic loader ends with status 127, which no program uses, where it cannot map the
// libraries. A program linked statically has no loader to say so: below the limit at which the
// kernel can map it, the kernel ends it by SIGSEGV, and a little above, the C library's own
// start-up dies by SIGSEGV, or with status 127, when its first allocation fails. A SIGSEGV without
// a word is taken for that only until a run at a lower limit has got as far as the program.
bool StartUpFailed(const RunResult& r, bool started) {
  return r.status == 127 ||
         (kStatic && !started && r.status == 128 + SIGSEGV && r.out.empty() && r.err.empty());
}

// The first limit on the address space, rising from kFirstLimit in steps of 32 KiB, at which a
// run with these options starts but fails, or 0 when it runs to its end first.
std::size_t FirstFailingAddressSpace(const std::string& program, RunOptions options,
                                     const std::string& cwd) {
  options.cwd = cwd;
  for (std::size_t limit = kFirstLimit; limit < std::size_t{1} << 30; limit += 32 * 1024) {
    options.address_space_limit = limit;
    const RunResult r = RunProgram(ProgramPath(program), options);
    if (StartUpFailed(r, false)) continue;
    return r.status == 0 ? 0 : limit;
  }
  return 0;
}

// A stack of 24 KiB is enough, for a run that goes well and for every run that fails: no frame
// holds a large buffer, and a message that names a file is made in static storage. The limit
// gives the program 24 KiB beside its environment, which lies on the stack too. With an
// environment of 1.7 KiB every path of the optimised builds of gcc and clang and of gcc's debug
// build needed at most 20 KiB in 100 runs, and /bin/true 16 KiB: the start of the stack moves by
// up to 8 KiB from run to run, and so each run here is made 100 times.
TEST_P(EveryProgram, RunsAndFailsWithinASmallStack) {
  if (!testing_support::SmallStacksAreTestable())
    GTEST_SKIP() << "the sanitizer's or the emulator's frames are not the program's";
  constexpr int kRuns = 100;
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();

  RunOptions small;
  small.stack_limit = testing_support::SmallStackLimit();
  for (int i = 0; i < kRuns; ++i) {
    const RunResult r = Run(small);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out, normal.out);
    ASSERT_EQ(Files(), files);
  }

  for (const Failure& failure : GetParam().failures) {
    SCOPED_TRACE(testing::Message() << "answers '" << failure.answers.substr(0, 40) << "'");
    const std::optional<RunOptions> options = FailingRun(failure, small);
    if (!options) continue;
    for (int i = 0; i < kRuns; ++i) {
      const RunResult r = RunProgram(ProgramPath(GetParam().file), *options);
      ASSERT_EQ(r.status, 1) << "run " << i;
      ASSERT_EQ(r.err, Prog() + ": " + failure.message + "\n") << "run " << i;
    }
  }

  // Running out of memory, wherever it happens first.
  if (!GetParam().allocates || !testing_support::AllocationFailuresAreTestable()) return;
  Prepare();
  RunOptions little = small;
  little.input = GetParam().answers;
  const std::size_t limit = FirstFailingAddressSpace(GetParam().file, little, dir.path());
  // The first allocation of a static program's start-up takes a heap in which all that a small
  // program allocates may fit, and then no limit makes the program itself fail.
  if (kStatic && limit == 0) return;
  ASSERT_NE(limit, 0u) << "no limit made the program itself fail";
  little.address_space_limit = limit;
  little.cwd = dir.path();
  for (int i = 0; i < kRuns; ++i) {
    const RunResult r = RunProgram(ProgramPath(GetParam().file), little);
    ASSERT_EQ(r.status, 1) << "limit " << limit << ", run " << i;
    ASSERT_EQ(r.err, Prog() + ": Cannot allocate memory\n") << "limit " << limit << ", run " << i;
  }
}

// At every limit on the address space a run either ends as it should or fails with the one-line
// message and exit status 1 before any file is made: never by an exception, an abort or a
// crash. Below some limit the program never starts (StartUpFailed). A static program's own
// allocations may all fit in the heap that the first allocation of its start-up takes, so that
// no limit makes it fail by itself; its scan must then at least begin where it cannot start.
TEST_P(EveryProgram, FailsCleanlyWhateverMemoryItIsDenied) {
  if (!testing_support::AllocationFailuresAreTestable())
    GTEST_SKIP() << "the sanitizer's allocator reports it";
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();
  Prepare();
  const auto before = Files();

  constexpr std::size_t kStep = 32 * 1024;
  std::size_t failures = 0, not_started = 0;
  bool started = false;
  for (std::size_t limit = kFirstLimit;; limit += kStep) {
    ASSERT_LT(limit, std::size_t{1} << 30) << "the program never ran to its end";
    RunOptions options;
    options.address_space_limit = limit;
    const RunResult r = Run(options);
    SCOPED_TRACE(testing::Message() << "limit " << limit << ": " << r.err);
    if (StartUpFailed(r, started) && Files() == before) {
      ++not_started;
      continue;
    }
    started = true;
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
  if (kStatic) {
    EXPECT_GT(not_started, 0u) << "the first limit let the program start";
  } else if (GetParam().allocates) {
    EXPECT_GT(failures, 0u) << "no limit made the program itself fail";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryProgram, testing::ValuesIn(EveryBuild()),
                         [](const testing::TestParamInfo<Program>& param) {
                           return testing_support::TestName(param.param.file);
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
