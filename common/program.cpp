#include "common/program.h"

#include <fcntl.h>
#include <unistd.h>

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

__attribute__((format(printf, 3, 0))) void Report(bool flush_stdout, int err, const char* fmt,
                                                  va_list args) {
  if (flush_stdout) std::fflush(stdout);
  std::fprintf(stderr, "%s: ", program_name);
  std::vfprintf(stderr, fmt, args);
  const std::size_t len = std::strlen(fmt);
  if (len > 0 && fmt[len - 1] == ':') std::fprintf(stderr, " %s", std::strerror(err));
  std::fputc('\n', stderr);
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
}

const char* ProgramName() { return program_name; }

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
