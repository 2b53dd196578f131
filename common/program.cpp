#include "common/program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The one piece of state the library keeps: the name every message starts with, set once by
// StartProgram. The new-handler, which takes no argument, reports under it too.
const char* program_name = "";

// The message of a failure is made whole here and written in one call. A name quoted in full
// takes up to 16 KiB, more than the stack of a program started with a small one can spare, and
// the C library would format a message for the unbuffered standard error through a buffer of
// 8 KiB on the stack. The storage can be static because a failure happens once, and then the
// program exits. One write also keeps the line whole beside what other programs write to the
// same terminal.
char message[20 * 1024];

// Appends what vsnprintf makes of fmt at p, as much of it as fits before limit; returns the end.
// It is named apart from the variadic Append, as vsnprintf is from snprintf: where va_list is a
// plain char* (32-bit x86), a char* argument such as strerror's text would otherwise pick this
// overload and be read as the list of arguments.
__attribute__((format(printf, 3, 0))) char* VAppend(char* p, char* limit, const char* fmt,
                                                    va_list args) {
  const int n = std::vsnprintf(p, static_cast<std::size_t>(limit - p) + 1, fmt, args);
  return n < 0 ? p : p + std::min(static_cast<std::ptrdiff_t>(n), limit - p);
}

__attribute__((format(printf, 3, 4))) char* Append(char* p, char* limit, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  p = VAppend(p, limit, fmt, args);
  va_end(args);
  return p;
}

__attribute__((format(printf, 3, 0))) void Report(bool flush_stdout, int err, const char* fmt,
                                                  va_list args) {
  if (flush_stdout) std::fflush(stdout);
  // The last byte is kept for the newline, which even a message cut short ends with.
  char* const limit = message + sizeof message - 1;
  char* p = Append(message, limit, "%s: ", program_name);
  p = VAppend(p, limit, fmt, args);
  const std::size_t len = std::strlen(fmt);
  if (len > 0 && fmt[len - 1] == ':') p = Append(p, limit, " %s", std::strerror(err));
  *p++ = '\n';
  std::fwrite(message, 1, static_cast<std::size_t>(p - message), stderr);
}

}  // namespace

void StartProgram(const char* name) {
  program_name = name;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor: the one just found closed, as those below it are
    // open by now.
    if (open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
      DieWithError(false, errno, "cannot open '/dev/null' for the closed descriptor %d:", fd);
  }
  std::set_new_handler(DieOutOfMemory);
  signal(SIGXFSZ, SIG_IGN);
}

void Say(const char* fmt, ...) {
  const int err = errno;
  va_list args;
  va_start(args, fmt);
  Report(false, err, fmt, args);
  va_end(args);
  errno = err;
}

void Die(const char* fmt, ...) {
  const int err = errno;
  va_list args;
  va_start(args, fmt);
  Report(true, err, fmt, args);
  va_end(args);
  std::exit(1);
}

void DieWithError(bool flush_stdout, int err, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Report(flush_stdout, err, fmt, args);
  va_end(args);
  std::exit(1);
}

void DieOutOfMemory() { Die("%s", std::strerror(ENOMEM)); }
