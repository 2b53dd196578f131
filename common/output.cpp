#include "common/output.h"

#include <cerrno>
#include <cstdarg>

#include "common/names.h"
#include "common/program.h"

namespace {

// Apart from DieWriting, so that the quoted name is taken only when there is a name.
[[noreturn]] __attribute__((noinline, cold)) void DieWritingNamed(const char* name, int err,
                                                                  bool stdout_open) {
  const char* const quoted = QuoteName(name);
  // Without a reason from the system the message ends at the name.
  if (err != 0) DieWithError(stdout_open, err, "cannot write '%s':", quoted);
  DieWithError(stdout_open, err, "cannot write '%s'", quoted);
}

[[noreturn]] void DieWriting(const char* name, int err, bool stdout_open) {
  if (name) DieWritingNamed(name, err, stdout_open);
  if (err != 0) DieWithError(stdout_open, err, "write error:");
  DieWithError(stdout_open, err, "write error");
}

}  // namespace

void WriteOut(std::FILE* out, const char* name, const void* data, std::size_t size) {
  if (std::fwrite(data, 1, size, out) != size) DieWriting(name, errno, true);
}

void PrintOut(std::FILE* out, const char* name, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int r = std::vfprintf(out, fmt, args);
  va_end(args);
  if (r < 0) DieWriting(name, errno, true);
}

OutputBlock StartBlock(std::FILE* out, const char* name) {
  // Static, not on the stack: see OutputBlock in the header.
  static char block[1 << 16];
  return {out, name, block, block, block + sizeof block};
}

void WriteBlock(OutputBlock& block) {
  WriteOut(block.out, block.name, block.start, static_cast<std::size_t>(block.next - block.start));
  block.next = block.start;
}

void FlushOut(std::FILE* out, const char* name) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) DieWriting(name, errno, true);
}

void CloseOut(std::FILE* out, const char* name) {
  errno = 0;
  const bool failed = std::fflush(out) != 0 || std::ferror(out);
  const int flush_err = errno;
  const bool is_stdout = out == stdout;
  errno = 0;
  const bool close_failed = std::fclose(out) != 0;
  const int close_err = errno;
  if (failed || close_failed) DieWriting(name, failed ? flush_err : close_err, !is_stdout);
}
