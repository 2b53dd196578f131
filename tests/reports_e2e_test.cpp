// The files that charfreq, pairfreq and the prime programs write from scratch: whole when two
// runs write one at once, in the place of the file they replace, and on a FIFO or a device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// A program that writes a report, with two runs of it: one with a small report, one with a
// report of many blocks. Each answer is followed by the report's name.
struct Writer {
  const char* name;
  const char* small_answer;
  const char* large_answer;
  const char* dialogue;  // the whole of standard output, the seconds of a search as N
};

constexpr const char* kCountDialogue = "Read the file:\nOutput file:\n";
constexpr const char* kPrimesDialogue =
    "an integer n\nThe integer n= 5\nUsing N.00 sec. \nEnter the filename:\n";

const Writer kWriters[] = {
    {"charfreq", "small ", "large ", kCountDialogue},
    {"pairfreq", "small ", "large ", kCountDialogue},
    {"primes-cached", "5 ", "100000 ", kPrimesDialogue},
    {"primes-trial", "5 ", "3000 ", kPrimesDialogue},
};

// Each writer runs as each build of its program, the program and its variants.
struct WriterBuild : Writer {
  std::string file;  // the build to run
};

std::vector<WriterBuild> EveryBuild() {
  std::vector<WriterBuild> builds;
  for (const Writer& writer : kWriters)
    for (const Build& build : BuildsOf({writer.name})) builds.push_back({writer, build.file});
  return builds;
}

void PrintTo(const WriterBuild& writer, std::ostream* os) { *os << writer.file; }

// The requests that wait for a lock on the file at path, as /proc/locks shows them, each without
// the ordinal in front of it.
std::set<std::string> Waiting(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::set<std::string> waiting;
  for (std::string line; std::getline(locks, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow != std::string::npos && line.find(file) != std::string::npos)
      waiting.insert(line.substr(arrow));
  }
  return waiting;
}

// How many requests wait for a lock on the file at path. The system hands /proc/locks out a page
// at a time, and the locks of other processes come and go between two pages, so that one reading
// may miss a line or show one twice: the count is that of two readings in a row that agree.
int WaitingLocks(const std::string& path) {
  for (std::set<std::string> before = Waiting(path);;) {
    std::set<std::string> now = Waiting(path);
    if (now == before) return static_cast<int>(now.size());
    before = std::move(now);
  }
}

class Reports : public testing::TestWithParam<WriterBuild> {
 protected:
  void SetUp() override {
    // Printable text in which most of the possible pairs occur, so that pairfreq's report is
    // long too.
    std::string large;
    uint32_t state = 1;
    for (int i = 0; i < 200000; ++i) {
      state = state * 1664525 + 1013904223;
      large += static_cast<char>(' ' + (state >> 16) % 95);
    }
    WriteFile(dir.File("small"), "aab\n");
    WriteFile(dir.File("large"), large);
  }
  RunResult Run(const std::string& answers, RunOptions options = {}) {
    options.input = answers;
    options.cwd = dir.path();
    RunResult r = RunProgram(ProgramPath(GetParam().file), options);
    r.out = testing_support::WithoutTheSeconds(r.out);
    return r;
  }
  // The report of one run alone, as the program writes it to a file of its own.
  std::string ReportOf(const char* answer) {
    const RunResult r = Run(std::string(answer) + "alone\n");
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(dir.File("alone"));
  }
  TempDir dir;
};

// A run waits for the lock of a run that is writing the same report, and only then empties it
// and writes its own. Here the test holds the lock, as a run would in the middle of its report,
// while two runs wait; after it lets go, the report is the whole report of one of them.
TEST_P(Reports, StayWholeWhenTwoRunsWriteOneAtOnce) {
  std::ifstream probe("/proc/locks");
  if (!probe) GTEST_SKIP() << "the system does not show its locks";
  const std::string small = ReportOf(GetParam().small_answer);
  const std::string large = ReportOf(GetParam().large_answer);
  ASSERT_NE(small, large);

  const std::string path = dir.File("report");
  const std::string held = "the report of a run that holds the lock\n";
  WriteFile(path, held);
  // Not inherited by the runs, which would hold the lock too.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);

  RunResult small_run, large_run;
  std::thread small_thread(
      [&] { small_run = Run(std::string(GetParam().small_answer) + "report\n"); });
  std::thread large_thread(
      [&] { large_run = Run(std::string(GetParam().large_answer) + "report\n"); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitingLocks(path) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(WaitingLocks(path), 2) << "the runs did not wait for the lock";
  EXPECT_EQ(ReadFile(path), held) << "a run emptied or wrote the report without the lock";
  close(fd);
  small_thread.join();
  large_thread.join();

  EXPECT_EQ(small_run.status, 0) << small_run.err;
  EXPECT_EQ(large_run.status, 0) << large_run.err;
  const std::string report = ReadFile(path);
  EXPECT_TRUE(report == small || report == large)
      << "the report is neither run's whole report: " << report.size() << " bytes";
}

// The report is the file it replaces, emptied and written anew: the same inode, with its
// links, its owner and its mode.
TEST_P(Reports, KeepTheFileTheyReplace) {
  const std::string expected = ReportOf(GetParam().small_answer);
  const std::string path = dir.File("report");
  WriteFile(path, std::string(100000, 'x'));
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  ASSERT_EQ(link(path.c_str(), dir.File("link").c_str()), 0);
  // Only the superuser can give the file away, to show that the owner stays.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const RunResult r = Run(std::string(GetParam().small_answer) + "report\n");
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile(dir.File("link")), expected);
}

// A FIFO or a device takes the report as it is written; neither can be emptied.
TEST_P(Reports, GoToAFifoOrADevice) {
  const std::string expected = ReportOf(GetParam().large_answer);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  const RunResult to_fifo = Run(std::string(GetParam().large_answer) + "fifo\n");
  // A run that failed before it opened the FIFO leaves the reader waiting for a writer: this
  // one ends its read at once.
  if (const int end = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); end >= 0) close(end);
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_EQ(received, expected);

  const RunResult to_null = Run(std::string(GetParam().small_answer) + "/dev/null\n");
  EXPECT_EQ(to_null.status, 0);
  EXPECT_EQ(to_null.err, "");
}

// On a file system that refuses locks the report is written without one; any other refusal is
// a failure, and the file is left as it was.
TEST_P(Reports, AreWrittenUnlockedWhereLocksAreRefused) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string expected = ReportOf(GetParam().small_answer);
  const std::string path = dir.File("report");
  for (const int err : {EOPNOTSUPP, ENOLCK}) {
    SCOPED_TRACE(err);
    WriteFile(path, "old\n");
    RunOptions options;
    options.flock_error = err;
    const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(path), expected);
  }

  WriteFile(path, "old\n");
  RunOptions options;
  options.flock_error = EIO;
  const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, GetParam().dialogue);
  EXPECT_EQ(r.err, std::string(GetParam().name) + ": cannot lock 'report': Input/output error\n");
  EXPECT_EQ(ReadFile(path), "old\n");
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, Reports, testing::ValuesIn(EveryBuild()),
                         [](const testing::TestParamInfo<WriterBuild>& param) {
                           std::string name = param.param.file;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
