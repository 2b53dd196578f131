#include "common/io.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// The white space that "%s", "%d", "%i" and "%f" skip and that ends a word.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space and returns the first other character, or EOF.
int SkipSpace(std::FILE* in) {
  int c;
  do c = std::getc(in);
  while (IsSpace(c));
  return c;
}

// The value of c as a digit in base 8, 10 or 16, or -1 where c is no such digit.
int DigitValue(int c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

ReadStatus EndOrError(std::FILE* in) {
  return std::ferror(in) ? ReadStatus::kError : ReadStatus::kEnd;
}

[[noreturn]] void DieWriting(const char* prog, const char* name, int err) {
  errno = err;
  if (err == 0) {
    if (name) Die(prog, "cannot write '%s'", name);
    Die(prog, "write error");
  }
  if (name) Die(prog, "cannot write '%s':", name);
  Die(prog, "write error:");
}

}  // namespace

void Die(const char* prog, const char* fmt, ...) {
  const int err = errno;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: ", prog);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  const std::size_t len = std::strlen(fmt);
  if (len > 0 && fmt[len - 1] == ':') std::fprintf(stderr, " %s", std::strerror(err));
  std::fputc('\n', stderr);
  std::exit(1);
}

void DieUnread(const char* prog, const char* what, ReadStatus status) {
  switch (status) {
    case ReadStatus::kEnd: Die(prog, "cannot read %s: end of input", what);
    case ReadStatus::kMalformed: Die(prog, "cannot read %s: not a number", what);
    case ReadStatus::kOutOfRange: Die(prog, "cannot read %s: out of range", what);
    case ReadStatus::kError: Die(prog, "cannot read %s:", what);
    case ReadStatus::kOk: break;
  }
  Die(prog, "cannot read %s", what);
}

ReadStatus ReadInteger(std::FILE* in, bool any_base, int32_t& value) {
  int c = SkipSpace(in);
  if (c == EOF) return EndOrError(in);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::getc(in);

  int base = 10;
  bool digits = false;
  if (any_base && c == '0') {
    // A lone 0, or a 0x with no hex digit after it, is the number 0, as "%i" reads it.
    digits = true;
    c = std::getc(in);
    if (c == 'x' || c == 'X') {
      base = 16;
      c = std::getc(in);
    } else {
      base = 8;
    }
  }

  // The whole number is consumed even past the range, so that the answer is refused as out of
  // range rather than split in two.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
  int64_t magnitude = 0;
  bool overflow = false;
  for (int d; (d = DigitValue(c, base)) >= 0; c = std::getc(in)) {
    digits = true;
    magnitude = magnitude * base + d;
    if (magnitude > limit) {
      overflow = true;
      magnitude = limit;
    }
  }
  if (c != EOF) std::ungetc(c, in);
  else if (std::ferror(in)) return ReadStatus::kError;

  if (!digits) return ReadStatus::kMalformed;
  if (overflow) return ReadStatus::kOutOfRange;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ReadStatus::kOk;
}

ReadStatus ReadReal(std::FILE* in, float& value) {
  float read = 0;
  const int r = std::fscanf(in, "%f", &read);
  if (r == EOF) return EndOrError(in);
  if (r != 1) return ReadStatus::kMalformed;
  value = read;
  return ReadStatus::kOk;
}

ReadStatus ReadWord(std::FILE* in, std::string& word) {
  int c = SkipSpace(in);
  if (c == EOF) return EndOrError(in);
  word.clear();
  for (; c != EOF && !IsSpace(c); c = std::getc(in)) word.push_back(static_cast<char>(c));
  if (c != EOF) std::ungetc(c, in);
  else if (std::ferror(in)) return ReadStatus::kError;
  return ReadStatus::kOk;
}

std::string AskFileName(const char* prog, const char* prompt, const char* what) {
  PrintOut(prog, stdout, nullptr, "%s\n", prompt);
  FlushOut(prog, stdout, nullptr);
  std::string name;
  if (const ReadStatus s = ReadWord(stdin, name); s != ReadStatus::kOk) DieUnread(prog, what, s);
  return name;
}

std::FILE* OpenOrDie(const char* prog, const std::string& name, const char* mode) {
  std::FILE* f = nullptr;
  if (name.find('\0') == std::string::npos) f = std::fopen(name.c_str(), mode);
  else errno = EINVAL;
  if (!f) Die(prog, "cannot %s '%s':", mode[0] == 'r' ? "open" : "create", name.c_str());
  return f;
}

void WriteOut(const char* prog, std::FILE* out, const char* name, const void* data, std::size_t size) {
  if (std::fwrite(data, 1, size, out) != size) DieWriting(prog, name, errno);
}

void PrintOut(const char* prog, std::FILE* out, const char* name, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int r = std::vfprintf(out, fmt, args);
  va_end(args);
  if (r < 0) DieWriting(prog, name, errno);
}

void FlushOut(const char* prog, std::FILE* out, const char* name) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) DieWriting(prog, name, errno);
}

void CloseOut(const char* prog, std::FILE* out, const char* name) {
  errno = 0;
  const bool failed = std::fflush(out) != 0 || std::ferror(out);
  int err = errno;
  if (std::fclose(out) != 0 && !failed) {
    DieWriting(prog, name, errno);
  }
  if (failed) DieWriting(prog, name, err);
}
