// The files that charfreq, pairfreq and the prime programs write from scratch: whole when two
// runs write one at once, in the place of the file they replace, and on a FIFO or a device;
// synced; never left made by a run that fails before it is whole, and never removed. The files that
// charfreq, pairfreq and cosinelist read: whole while another run rewrites them. A run that
// waits for a lock says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/entries.h"
#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::FileExists;
using testing_support::FindFacts;
using testing_support::ProgramFacts;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::ReportRuns;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// Each build of each program that writes a report, the program and its variants, with the
// runs of its report (ProgramFacts::report).
struct WriterBuild : ReportRuns {
  std::string name;  // the program
  std::string file;  // the build to run
};

std::vector<WriterBuild> EveryBuild() {
  std::vector<WriterBuild> builds;
  for (const Build& build : BuildsOf())
    if (const ProgramFacts* facts = FindFacts(build.program); facts && facts->report)
      builds.push_back({*facts->report, build.program, build.file});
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

// On a file system that refuses locks the report is written without one, and the input is read
// without one; any other refusal is a failure, and the file is left as it was. A program that
// reads a file fails on its input's lock, the first it takes.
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
  EXPECT_EQ(r.err, std::string(GetParam().name) + ": cannot lock '" +
                       (GetParam().input ? GetParam().input : "report") +
                       "': Input/output error\n");
  EXPECT_EQ(ReadFile(path), "old\n");
}

// A report that this run made and cannot make ready, as its lock or its emptying fails, is
// removed again, so that no empty file is left where there was none; a report that was there
// before is left as it was.
TEST_P(Reports, LeaveNoFileTheyMadeWhenTheReportCannotBeMadeReady) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  struct Fault {
    const char* what;
    RunOptions options;
    const char* message;
  };
  Fault lock{"lock", {}, "cannot lock 'report': Cannot allocate memory"};
  lock.options.exclusive_flock_error = ENOMEM;
  Fault truncate{"truncate", {}, "cannot create 'report': Input/output error"};
  truncate.options.ftruncate_error = EIO;
  const std::string path = dir.File("report");
  for (const Fault& fault : {lock, truncate}) {
    // What the report held before the run, if it was there: an empty report that was there is
    // kept too, though it looks like one the run could have made.
    for (const char* before : {static_cast<const char*>(nullptr), "", "old\n"}) {
      SCOPED_TRACE(testing::Message() << fault.what << (before ? ", existing" : ", new") << " '"
                                      << (before ? before : "") << "'");
      std::filesystem::remove(path);
      if (before) WriteFile(path, before);
      const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", fault.options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, GetParam().dialogue);
      EXPECT_EQ(r.err, std::string(GetParam().name) + ": " + fault.message + "\n");
      if (before) {
        ASSERT_TRUE(FileExists(path)) << "the run removed a file it did not make";
        EXPECT_EQ(ReadFile(path), before);
      } else {
        EXPECT_FALSE(FileExists(path)) << "the run left the file it made";
      }
    }
  }
}

// A report whose stream cannot be made, for want of memory, is left as it was, or not made at
// all: the file is emptied only once its stream exists. The failure names the file.
TEST_P(Reports, AreLeftAsTheyWereWhenTheirStreamCannotBeMade) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string path = dir.File("report");
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "existing" : "new");
    std::filesystem::remove(path);
    if (existed) WriteFile(path, "old\n");
    RunOptions options;
    options.stream_error = ENOMEM;
    // The report's descriptor is the program's first, or its second after the input's, which
    // stays open.
    options.stream_descriptor = GetParam().input ? 2 : 1;
    const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, GetParam().dialogue);
    EXPECT_EQ(r.err,
              std::string(GetParam().name) + ": cannot create 'report': Cannot allocate memory\n");
    if (existed) {
      ASSERT_TRUE(FileExists(path));
      EXPECT_EQ(ReadFile(path), "old\n");
    } else {
      EXPECT_FALSE(FileExists(path));
    }
  }
}

// A run that waited for the lock of another program and then cannot have it, as the system ran
// out of lock records (ENOLCK) or a network lock service failed, fails: it neither takes the
// refusal for a file system without locks nor writes the report under the other's hands.
TEST_P(Reports, FailWhenTheLockFailsAfterAWait) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string path = dir.File("report"), prog = GetParam().name;
  const std::string held = "the report of the program that holds the lock\n";
  for (const auto& [err, reason] :
       {std::pair<int, const char*>{ENOLCK, "No locks available"}, {EIO, "Input/output error"}}) {
    SCOPED_TRACE(reason);
    WriteFile(path, held);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    RunOptions options;
    options.waiting_flock_error = err;
    const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", options);
    close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, GetParam().dialogue);
    EXPECT_EQ(r.err, prog + ": waiting for 'report', which another program has locked\n" + prog +
                         ": cannot lock 'report': " + reason + "\n");
    EXPECT_EQ(ReadFile(path), held);
  }
}

// A run that fails never removes a report that another run has made, written or holds. Each
// case holds the failing run at its first exclusive lock while another program, or the test as
// one, takes the report's name: a run that wrote an empty report and ended with status 0 (run B
// of primes-cached with n = 0), or one that holds the report locked and has emptied it, its
// report still to come.
TEST_P(Reports, NeverRemoveAReportThatAnotherRunWroteOrHolds) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string path = dir.File("report"), prog = GetParam().name;
  const std::string answers = std::string(GetParam().small_answer) + "report\n";
  {
    SCOPED_TRACE("another run wrote an empty report");
    std::filesystem::remove(path);
    RunResult other;
    RunOptions options;
    options.ftruncate_error = EIO;
    options.at_first_exclusive_lock = [&] {
      RunOptions b;
      b.input = "0 report\n";
      b.cwd = dir.path();
      other = RunProgram(ProgramPath("primes-cached"), b);
    };
    const RunResult r = Run(answers, options);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, prog + ": cannot create 'report': Input/output error\n");
    EXPECT_TRUE(FileExists(path)) << "the run removed the report of another";
    if (FileExists(path)) {
      EXPECT_EQ(ReadFile(path), "");
    }
  }
  {
    SCOPED_TRACE("another run holds the report");
    std::filesystem::remove(path);
    int holder = -1;
    RunOptions options;
    options.waiting_flock_error = EIO;
    options.at_first_exclusive_lock = [&] {
      holder = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (holder >= 0 && (flock(holder, LOCK_EX | LOCK_NB) != 0 || ftruncate(holder, 0) != 0)) {
        close(holder);
        holder = -1;
      }
    };
    const RunResult r = Run(answers, options);
    ASSERT_GE(holder, 0) << "the test could not hold the report";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, prog + ": waiting for 'report', which another program has locked\n" + prog +
                         ": cannot lock 'report': Input/output error\n");
    const std::string report = "the report of the run that holds it\n";
    EXPECT_EQ(write(holder, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    close(holder);
    EXPECT_TRUE(FileExists(path)) << "the run removed the report that another holds";
    if (FileExists(path)) {
      EXPECT_EQ(ReadFile(path), report);
    }
  }
}

// Where no file can be made without a name (a file system without O_TMPFILE), the report is made
// by its name; a run that then fails before it writes leaves it empty, as it cannot tell that
// file from one that another run has written empty since.
TEST_P(Reports, AreMadeByTheirNameWhereNoFileCanBeMadeWithoutOne) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string expected = ReportOf(GetParam().small_answer);
  const std::string path = dir.File("report");
  RunOptions options;
  options.tmpfile_error = EOPNOTSUPP;
  const RunResult r = Run(std::string(GetParam().small_answer) + "report\n", options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(path), expected);

  std::filesystem::remove(path);
  options.exclusive_flock_error = EIO;
  const RunResult failed = Run(std::string(GetParam().small_answer) + "report\n", options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            std::string(GetParam().name) + ": cannot lock 'report': Input/output error\n");
  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(ReadFile(path), "");
}

// A report named by a symbolic link to nothing is the file the link points to, made by the run;
// the link stays.
TEST_P(Reports, MakeTheFileThatASymbolicLinkToNothingNames) {
  const std::string expected = ReportOf(GetParam().small_answer);
  ASSERT_EQ(symlink("made", dir.File("report").c_str()), 0);
  const RunResult r = Run(std::string(GetParam().small_answer) + "report\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("made")), expected);
  struct stat st;
  ASSERT_EQ(lstat(dir.File("report").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A regular-file report is synced before it is closed, and a sync that fails, as it does where
// the disk loses what it is given to write back, is a failed write: one line and status 1. A
// device has nothing to sync, and neither has a file where the system cannot sync (EINVAL).
TEST_P(Reports, ReportASyncThatFails) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string expected = ReportOf(GetParam().small_answer);
  const std::string prog = GetParam().name;
  struct Case {
    int error;
    const char* report;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {EIO, "report", 1, prog + ": cannot write 'report': Input/output error\n"},
      {ENOSPC, "report", 1, prog + ": cannot write 'report': No space left on device\n"},
      {EINVAL, "report", 0, ""},
      {EIO, "/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.report << ", errno " << c.error);
    RunOptions options;
    options.fsync_error = c.error;
    const RunResult r = Run(std::string(GetParam().small_answer) + c.report + "\n", options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, GetParam().dialogue);
    EXPECT_EQ(r.err, c.err);
    if (c.report == std::string("report")) {
      // A new report is named only once it is synced: a failed sync leaves none.
      if (c.status == 0) {
        EXPECT_EQ(ReadFile(dir.File("report")), expected);
      } else {
        EXPECT_FALSE(FileExists(dir.File("report")));
      }
      std::filesystem::remove(dir.File("report"));
    }
  }
}

// A file size limit (ulimit -f) makes the write that passes it fail with "File too large", a
// failed write like any other: one line and status 1, never a run ended by SIGXFSZ without a
// word. A report that was there holds what fitted; a new one, named only once it is whole, is
// not there at all, whether the limit stops its first write or a later one.
TEST_P(Reports, ReportAFileSizeLimit) {
  const std::string large = ReportOf(GetParam().large_answer);
  ASSERT_GT(large.size(), 512u);
  const std::string path = dir.File("report");
  for (const bool existed : {false, true}) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{512}}) {
      SCOPED_TRACE(testing::Message() << (existed ? "existing" : "new") << ", limit " << limit);
      std::filesystem::remove(path);
      if (existed) WriteFile(path, "old\n");
      RunOptions options;
      options.file_size_limit = limit;
      const RunResult r = Run(std::string(GetParam().large_answer) + "report\n", options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string(GetParam().name) + ": cannot write 'report': File too large\n");
      if (existed) {
        ASSERT_TRUE(FileExists(path));
        EXPECT_EQ(ReadFile(path), large.substr(0, limit));
      } else {
        EXPECT_FALSE(FileExists(path)) << "the run left a report it could not write";
      }
    }
  }
}

// The descriptor, as /proc/PID/fd/N, by which a program holds a file that it made without a name
// in the folder dir; empty when none does.
std::string UnnamedFileIn(const std::string& dir) {
  std::error_code ec;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
    std::error_code fd_ec;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fd_ec)) {
      std::error_code link_ec;
      const std::string target = std::filesystem::read_symlink(fd.path(), link_ec).string();
      if (!link_ec && target.rfind(dir + "/#", 0) == 0 && target.ends_with(" (deleted)"))
        return fd.path().string();
    }
  }
  return "";
}

// A new report is named only once it is written and synced. Where its name cannot be given, as
// another program has taken it meanwhile or the folder refuses it, the report goes whole into the
// file that the name then leads to, or makes: a file that another program made keeps its place.
// A name that leads to the report itself already, linked to it meanwhile, is the report's.
TEST_P(Reports, GoWholeWhereTheirNameIsTakenOrRefusedMeanwhile) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string path = dir.File("report");
  for (const char* answer : {GetParam().small_answer, GetParam().large_answer}) {
    const std::string expected = ReportOf(answer);
    {
      SCOPED_TRACE(testing::Message() << answer << ": another program makes a file of the name");
      std::filesystem::remove(path);
      ino_t made = 0;
      RunOptions options;
      options.at_first_exclusive_lock = [&] {
        WriteFile(path, "the file another program made\n");
        struct stat st;
        if (stat(path.c_str(), &st) == 0) made = st.st_ino;
      };
      const RunResult r = Run(std::string(answer) + "report\n", options);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      ASSERT_NE(made, 0u) << "the test could not make the file";
      EXPECT_EQ(ReadFile(path), expected);
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_ino, made);
    }
    {
      SCOPED_TRACE(testing::Message() << answer << ": the name is linked to the report itself");
      std::filesystem::remove(path);
      std::string held;
      RunOptions options;
      options.at_first_exclusive_lock = [&] {
        held = UnnamedFileIn(dir.path());
        if (!held.empty() &&
            linkat(AT_FDCWD, held.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
          held.clear();
      };
      const RunResult r = Run(std::string(answer) + "report\n", options);
      ASSERT_FALSE(held.empty()) << "the test could not link the report";
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFile(path), expected);
    }
    for (const int err : {EEXIST, EMLINK, EPERM}) {
      SCOPED_TRACE(testing::Message() << answer << ": linkat fails with errno " << err);
      std::filesystem::remove(path);
      RunOptions options;
      options.link_error = err;
      const RunResult r = Run(std::string(answer) + "report\n", options);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFile(path), expected);
    }
  }
}

// Waits, for at most a minute, until the file at path holds text, and returns what it holds.
std::string AwaitText(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string content;
  while ((content = FileExists(path) ? ReadFile(path) : "") != text &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return content;
}

// The options of a run that waits for a lock: standard error goes to a file that the test reads
// while the run waits, and the run has a stack of 24 KiB, where that bounds it, as every path
// must run within one.
RunOptions WaitingRun(const std::string& err) {
  RunOptions options;
  options.stderr_path = err;
  if (testing_support::SmallStacksAreTestable())
    options.stack_limit = testing_support::SmallStackLimit();
  return options;
}

// A run that finds its report locked by another program says so once, naming the file as
// messages name files, and waits; once the lock is let go, it writes its whole report and ends
// with status 0.
TEST_P(Reports, SayOnceThatTheyWaitForALockedReport) {
  const std::string expected = ReportOf(GetParam().small_answer);
  const std::string prog = GetParam().name;
  for (const auto& [name, shown] :
       {std::pair<std::string, std::string>{"report", "report"}, {"re\033port", "re\\033port"}}) {
    SCOPED_TRACE(shown);
    const std::string answers = GetParam().small_answer + name + "\n";
    const std::string path = dir.File(name), err = dir.File("err");
    std::filesystem::remove(err);
    WriteFile(path, "the report of the program that holds the lock\n");
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    const RunOptions options = WaitingRun(err);
    RunResult r;
    std::thread run([&] { r = Run(answers, options); });
    const std::string message =
        prog + ": waiting for '" + shown + "', which another program has locked\n";
    EXPECT_EQ(AwaitText(err, message), message);
    EXPECT_EQ(ReadFile(path), "the report of the program that holds the lock\n");
    close(fd);
    run.join();

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GetParam().dialogue);
    EXPECT_EQ(ReadFile(err), message) << "said more than once, or more than that";
    EXPECT_EQ(ReadFile(path), expected);
  }
}

// A report that was removed or replaced while the run waited for its lock is opened again by its
// name: the report goes where its name leads, never into a file that no name leads to, and the
// file that was replaced is left as it was. Where the file that took the name is locked too, the
// run waits again without saying so again: the line is said once a run.
TEST_P(Reports, WriteTheFileThatTheNameLeadsToOnceTheLockComes) {
  const std::string expected = ReportOf(GetParam().small_answer);
  enum class Meanwhile { kRemoved, kReplaced, kReplacedByALockedFile };
  for (const Meanwhile meanwhile :
       {Meanwhile::kRemoved, Meanwhile::kReplaced, Meanwhile::kReplacedByALockedFile}) {
    SCOPED_TRACE(meanwhile == Meanwhile::kRemoved    ? "removed"
                 : meanwhile == Meanwhile::kReplaced ? "replaced"
                                                     : "replaced by a locked file");
    if (meanwhile == Meanwhile::kReplacedByALockedFile && !std::ifstream("/proc/locks")) continue;
    const std::string path = dir.File("report"), err = dir.File("err");
    const std::string held = "the report of the program that holds the lock\n";
    std::filesystem::remove(err);
    WriteFile(path, held);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int keep = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(keep, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    RunResult r;
    std::thread run(
        [&] { r = Run(std::string(GetParam().small_answer) + "report\n", WaitingRun(err)); });
    const std::string message =
        std::string(GetParam().name) + ": waiting for 'report', which another program has locked\n";
    EXPECT_EQ(AwaitText(err, message), message);
    int second = -1;
    if (meanwhile == Meanwhile::kRemoved) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    } else {
      WriteFile(dir.File("new"), "a file that took the report's name\n");
      if (meanwhile == Meanwhile::kReplacedByALockedFile) {
        second = open(dir.File("new").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(second, 0);
        ASSERT_EQ(flock(second, LOCK_EX), 0);
      }
      ASSERT_EQ(rename(dir.File("new").c_str(), path.c_str()), 0);
    }
    close(fd);
    if (second >= 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (WaitingLocks(path) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(WaitingLocks(path), 1) << "the run did not wait for the file that took the name";
      EXPECT_EQ(ReadFile(path), "a file that took the report's name\n");
      close(second);
    }
    run.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(err), message);
    EXPECT_EQ(ReadFile(path), expected);
    // The file the run first opened, which the test still has open, holds what it held.
    EXPECT_EQ(ReadFile("/proc/self/fd/" + std::to_string(keep)), held);
    close(keep);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, Reports, testing::ValuesIn(EveryBuild()),
                         [](const testing::TestParamInfo<WriterBuild>& param) {
                           return testing_support::TestName(param.param.file);
                         });

// A program that reads a file, with a run of it that goes well.
struct Reader {
  const char* name;
  const char* answers;
  const char* input;
  const char* content;  // what the input holds
};

const Reader kReaders[] = {
    {"charfreq", "in report\n", "in", "aab\n"},
    {"pairfreq", "in report\n", "in", "abab"},
    {"cosinelist", "3\n", "input", "0 1 2\n"},
};

struct ReaderBuild : Reader {
  std::string file;  // the build to run
};

std::vector<ReaderBuild> EveryReaderBuild() {
  std::vector<ReaderBuild> builds;
  for (const Reader& reader : kReaders)
    for (const Build& build : BuildsOf({reader.name})) builds.push_back({reader, build.file});
  return builds;
}

void PrintTo(const ReaderBuild& reader, std::ostream* os) { *os << reader.file; }

class Inputs : public testing::TestWithParam<ReaderBuild> {
 protected:
  RunResult Run(RunOptions options = {}) {
    WriteFile(dir.File(GetParam().input), GetParam().content);
    options.input = GetParam().answers;
    options.cwd = dir.path();
    return RunProgram(ProgramPath(GetParam().file), options);
  }
  // The files of the folder, but for the one that stands in for standard error, with what they
  // hold.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename() != "err")
        files.push_back(entry.path().filename().string() + ": " + ReadFile(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  }
  TempDir dir;
};

// A run whose input another program holds locked, as a run does while it writes its report,
// says so once and waits; once the lock is let go, it reads the whole file and ends as it would
// have.
TEST_P(Inputs, SayOnceThatTheyWaitForALockedInput) {
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();

  const std::string path = dir.File(GetParam().input), err = dir.File("err");
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const RunOptions options = WaitingRun(err);
  RunResult r;
  std::thread run([&] { r = Run(options); });
  const std::string message = std::string(GetParam().name) + ": waiting for '" + GetParam().input +
                              "', which another program has locked\n";
  EXPECT_EQ(AwaitText(err, message), message);
  close(fd);
  run.join();

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, normal.out);
  EXPECT_EQ(ReadFile(err), message);
  EXPECT_EQ(Files(), files);
}

// Where locks are refused the input is read without one; any other failure of its lock is a
// failure of the run, before anything is written to a report.
TEST_P(Inputs, AreReadUnlockedWhereLocksAreRefused) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const RunResult normal = Run();
  ASSERT_EQ(normal.status, 0) << normal.err;
  const auto files = Files();
  for (const int err : {EOPNOTSUPP, ENOLCK}) {
    SCOPED_TRACE(err);
    RunOptions options;
    options.flock_error = err;
    const RunResult r = Run(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, normal.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Files(), files);
  }
  std::filesystem::remove(dir.File("report"));
  RunOptions options;
  options.flock_error = EIO;
  const RunResult r = Run(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string(GetParam().name) + ": cannot lock '" + GetParam().input +
                       "': Input/output error\n");
  EXPECT_FALSE(FileExists(dir.File("report")));
}

// An input whose lock fails after the run waited for it is a failure too, before any report is
// made: the other program may be rewriting the file.
TEST_P(Inputs, FailWhenTheLockFailsAfterAWait) {
  if (!testing_support::FailingCallsAreTestable())
    GTEST_SKIP() << "the system's calls cannot be made to fail here";
  const std::string path = dir.File(GetParam().input);
  WriteFile(path, GetParam().content);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  RunOptions options;
  options.waiting_flock_error = ENOLCK;
  const RunResult r = Run(options);
  close(fd);
  const std::string prog = GetParam().name, input = GetParam().input;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, prog + ": waiting for '" + input + "', which another program has locked\n" +
                       prog + ": cannot lock '" + input + "': No locks available\n");
  EXPECT_FALSE(FileExists(dir.File("report")));
}

INSTANTIATE_TEST_SUITE_P(EveryReader, Inputs, testing::ValuesIn(EveryReaderBuild()),
                         [](const testing::TestParamInfo<ReaderBuild>& param) {
                           return testing_support::TestName(param.param.file);
                         });

// The report may be the input itself, under the same name, a hard link, a symbolic link or the
// descriptor of a file that the run was given open (/proc/self/fd/N): the input's shared lock
// goes before the report's exclusive lock is taken, so the run never waits for itself, and the
// file ends up holding the report of what it held.
TEST(SameFile, IsReadAndThenReportedOnUnderAnyName) {
  for (const Build& build : BuildsOf({"charfreq", "pairfreq"})) {
    TempDir dir;
    const std::string content = "aab\nabab\n", data = dir.File("data");
    WriteFile(dir.File("alone"), content);
    RunOptions options;
    options.cwd = dir.path();
    options.input = "alone report\n";
    ASSERT_EQ(RunProgram(ProgramPath(build.file), options).status, 0);
    const std::string expected = ReadFile(dir.File("report"));

    WriteFile(data, content);
    ASSERT_EQ(link(data.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(symlink("data", dir.File("soft").c_str()), 0);
    // Inherited by the run: not close-on-exec.
    const int fd = open(data.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    for (const std::string& name :
         {std::string("data"), std::string("hard"), std::string("soft"), by_descriptor}) {
      SCOPED_TRACE(build.file + " onto " + name);
      WriteFile(data, content);
      options.input = "data " + name + "\n";
      const RunResult r = RunProgram(ProgramPath(build.file), options);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFile(data), expected);
    }
    close(fd);
  }
}

// A run that reads a file while another run rewrites it counts the whole file every time: the
// writer empties and writes the file under its exclusive lock, and the reader reads it under a
// shared one, before or after the writer, never in between. Here primes-cached writes the same
// list again and again while charfreq counts it; on a run that read a list cut short, the
// counts of the digits would differ.
TEST(ReadWhileRewritten, CountsAWholeFileInEveryRun) {
  TempDir dir;
  constexpr int kReads = 200;
  RunOptions write;
  write.cwd = dir.path();
  write.input = "300000 P.txt\n";
  ASSERT_EQ(RunProgram(ProgramPath("primes-cached"), write).status, 0);
  RunOptions read;
  read.cwd = dir.path();
  read.input = "P.txt want\n";
  ASSERT_EQ(RunProgram(ProgramPath("charfreq"), read).status, 0);
  const std::string want = ReadFile(dir.File("want"));

  std::atomic<bool> done{false};
  std::atomic<int> writes{0}, failed_writes{0};
  std::thread writer([&] {
    while (!done) {
      const RunResult r = RunProgram(ProgramPath("primes-cached"), write);
      ++(r.status == 0 ? writes : failed_writes);
    }
  });
  // A run that waited for the writer's lock has said so; nothing else is said.
  const std::string waited = "charfreq: waiting for 'P.txt', which another program has locked\n";
  read.input = "P.txt got\n";
  int whole = 0;
  for (int i = 0; i < kReads; ++i) {
    const RunResult r = RunProgram(ProgramPath("charfreq"), read);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty() || r.err == waited) << r.err;
    whole += ReadFile(dir.File("got")) == want;
  }
  done = true;
  writer.join();
  EXPECT_EQ(whole, kReads) << "runs that counted a list cut short";
  EXPECT_EQ(failed_writes, 0);
  EXPECT_GT(writes, 1) << "the list was not rewritten while it was read";
}

}  // namespace
