// Runs a built program as a user would, in a folder of its own, and captures what it did. In a
// cross build the program is started through the emulator that the build names.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RunOptions {
  std::vector<std::string> arguments;  // after the program's name
  std::string input;                   // written to the program's standard input, which then ends
  bool close_stdin = false;            // start the program with standard input closed instead
  std::string stdin_path;   // when set, standard input is this file instead, opened by the child:
                            // a FIFO makes the program wait there for the test to write to it
  std::string stdout_path;  // when set, standard output goes to this file (e.g. /dev/full)
  std::string stderr_path;  // when set, standard error goes to this file, which the test may
                            // read while the program runs; RunResult::err stays empty
  bool ignore_sigpipe = false;          // start the program with SIGPIPE ignored
  bool close_stdout_early = false;      // the reading end of standard output is closed at once
  std::string cwd;                      // working directory; the current one when empty
  bool close_stdout = false;            // start the program with standard output closed
  bool close_stderr = false;            // start the program with standard error closed
  std::size_t address_space_limit = 0;  // when set, the program's RLIMIT_AS in bytes
  std::size_t stack_limit = 0;          // when set, the program's RLIMIT_STACK in bytes
  std::optional<std::size_t> file_size_limit;  // when set, the program's RLIMIT_FSIZE in bytes
  bool native = false;  // a program of this machine: never started through the emulator
  // When set, these calls of the program fail with this errno (see FailingCallsAreTestable).
  int flock_error = 0;            // every flock call
  int exclusive_flock_error = 0;  // every flock call that asks for an exclusive lock
  int ftruncate_error = 0;        // every ftruncate call
  int fsync_error = 0;            // every fsync call
  int waiting_flock_error = 0;    // every flock call that would wait (asked without LOCK_NB)
  int tmpfile_error = 0;          // every openat that asks for O_TMPFILE
  int link_error = 0;             // every linkat call
  int stream_error = 0;       // every fcntl(fd, F_GETFL), as fdopen makes to make a stream, on the
                              // descriptor that the program opens as its stream_descriptor-th:
  int stream_descriptor = 1;  // 1 for the lowest that is free when it starts, 2 for the next
  // When set, the program is held at its first flock call that asks for an exclusive lock, this
  // runs (in a thread of the test's), and the call then goes on: an interleaving made certain.
  std::function<void()> at_first_exclusive_lock;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number when a signal ended the program
  std::string out;
  std::string err;
};

// The path of a program of this build: bin/NAME in the build tree.
std::string ProgramPath(const std::string& name);

RunResult RunProgram(const std::string& program, const RunOptions& options);

// Whether an allocation that fails reaches the handling of the code that asked for it, and a
// limit on the address space makes a program's own allocations fail: not under AddressSanitizer,
// whose allocator reports a failure itself and whose shadow memory alone passes any useful limit.
bool AllocationFailuresAreTestable();
// Whether a limit on the stack bounds what the program's own frames take: not under
// AddressSanitizer, whose frames are several times as large, nor under an emulator, which
// takes the limit for itself.
bool SmallStacksAreTestable();
// A stack of 24 KiB for the program's frames, beside its environment, which lies on the stack
// too: the stack_limit of a run that shows every path needs no more.
std::size_t SmallStackLimit();
// Whether the failing calls of RunOptions (flock_error and those after it) can be had: the system
// filters a program's calls (seccomp), and no emulator stands between the filter and the program's
// own calls.
bool FailingCallsAreTestable();
// The words that start a program of this build: the emulator of a cross build, if any, each
// word quoted for the shell and followed by a blank; empty for a native build.
std::string EmulatorPrefix();

// A fresh folder under the system's temporary directory, removed with all it holds when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The dialogue of a prime program with the figure of its "Using N.00 sec." line replaced by N:
// the time is in whole seconds of the wall clock, so even a quick search may straddle the turn
// of a second.
std::string WithoutTheSeconds(std::string text);

std::string ReadFile(const std::string& path);  // the whole content, byte for byte
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

}  // namespace testing_support
