#include "common/io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The name the allocation-failure handler reports under. A new-handler takes no argument, so
// the name is kept here, set once by StartProgram before anything is allocated.
const char* handler_prog = "";

// Writes the message. Standard output is flushed first unless it has been closed: a stream
// that fclose has released must not be used again.
__attribute__((format(printf, 4, 0))) void Report(const char* prog, bool flush_stdout, int err,
                                                  const char* fmt, va_list args) {
  if (flush_stdout) std::fflush(stdout);
  std::fprintf(stderr, "%s: ", prog);
  std::vfprintf(stderr, fmt, args);
  const std::size_t len = std::strlen(fmt);
  if (len > 0 && fmt[len - 1] == ':') std::fprintf(stderr, " %s", std::strerror(err));
  std::fputc('\n', stderr);
}

[[noreturn]] __attribute__((format(printf, 4, 5))) void Fail(const char* prog, bool flush_stdout,
                                                             int err, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Report(prog, flush_stdout, err, fmt, args);
  va_end(args);
  std::exit(1);
}

// Apart from DieWriting, so that the quoted name's 16 KiB are taken only when there is a name.
[[noreturn]] __attribute__((noinline, cold)) void DieWritingNamed(const char* prog,
                                                                  const char* name, int err,
                                                                  bool stdout_open) {
  const QuotedName quoted = QuoteName(name);
  // Without a reason from the system the message ends at the name.
  if (err != 0) Fail(prog, stdout_open, err, "cannot write '%s':", quoted.text);
  Fail(prog, stdout_open, err, "cannot write '%s'", quoted.text);
}

[[noreturn]] void DieWriting(const char* prog, const char* name, int err, bool stdout_open) {
  if (name) DieWritingNamed(prog, name, err, stdout_open);
  if (err != 0) Fail(prog, stdout_open, err, "write error:");
  Fail(prog, stdout_open, err, "write error");
}

[[noreturn]] void DieOutOfMemory() {
  Fail(handler_prog, true, ENOMEM, "%s", std::strerror(ENOMEM));
}

}  // namespace

void StartProgram(const char* prog) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor: the one just found closed, as those below it are
    // open by now.
    if (open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
      Fail(prog, false, errno, "cannot open '/dev/null' for the closed descriptor %d:", fd);
  }
  handler_prog = prog;
  std::set_new_handler(DieOutOfMemory);
}

void Die(const char* prog, const char* fmt, ...) {
  const int err = errno;
  va_list args;
  va_start(args, fmt);
  Report(prog, true, err, fmt, args);
  va_end(args);
  std::exit(1);
}

void DieUnread(const char* prog, const char* what, ReadStatus status) {
  switch (status) {
    case ReadStatus::kEnd:
      Die(prog, "cannot read %s: end of input", what);
    case ReadStatus::kMalformed:
      Die(prog, "cannot read %s: not a number", what);
    case ReadStatus::kOutOfRange:
      Die(prog, "cannot read %s: out of range", what);
    case ReadStatus::kError:
      Die(prog, "cannot read %s:", what);
    case ReadStatus::kOk:
      break;
  }
  Die(prog, "cannot read %s", what);
}

void WriteOut(const char* prog, std::FILE* out, const char* name, const void* data,
              std::size_t size) {
  if (std::fwrite(data, 1, size, out) != size) DieWriting(prog, name, errno, true);
}

void PrintOut(const char* prog, std::FILE* out, const char* name, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int r = std::vfprintf(out, fmt, args);
  va_end(args);
  if (r < 0) DieWriting(prog, name, errno, true);
}

void FlushOut(const char* prog, std::FILE* out, const char* name) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) DieWriting(prog, name, errno, true);
}

void CloseOut(const char* prog, std::FILE* out, const char* name) {
  errno = 0;
  const bool failed = std::fflush(out) != 0 || std::ferror(out);
  const int flush_err = errno;
  const bool is_stdout = out == stdout;
  errno = 0;
  const bool close_failed = std::fclose(out) != 0;
  const int close_err = errno;
  if (failed || close_failed) DieWriting(prog, name, failed ? flush_err : close_err, !is_stdout);
}
