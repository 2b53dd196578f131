// cosinelist: asks how many numbers to take, reads that many from the file "input" in the
// working directory and lists each one, numbered from 1, beside its cosine.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/output.h"
#include "common/program.h"
#include "common/read.h"

namespace {

constexpr const char* kInputName = "input";
// The numbers of one run are held in a table of this size, so a larger count is refused
// before anything is read.
constexpr int32_t kMaxNumbers = 100;

// Dies naming the number, counted from 1, that the file did not yield.
[[noreturn]] void DieUnreadNumber(int32_t position, ReadStatus status) {
  // After a read error errno holds the reason, and it must survive the making of the message.
  const int err = errno;
  char what[64];
  std::snprintf(what, sizeof what, "number %d from '%s'", position, kInputName);
  errno = err;
  DieUnread(what, status);
}

}  // namespace

int main() {
  StartProgram("cosinelist");
  // The file is opened before the dialogue, but a failed open is reported only when the first
  // number is wanted: a count of 0 or less never needs the file.
  errno = 0;
  std::FILE* input = std::fopen(kInputName, "r");
  const int open_error = errno;

  // The count is typed after the tab, on the prompt's own line.
  PrintOut(stdout, nullptr, "How many numbers?\t");
  FlushOut(stdout, nullptr);
  int32_t n = 0;
  if (const ReadStatus s = ReadInteger(stdin, false, n); s != ReadStatus::kOk)
    DieUnread("the count", s);
  if (n > kMaxNumbers) Die("cannot list %d numbers: at most %d fit in the table", n, kMaxNumbers);
  PrintOut(stdout, nullptr, "i\tx_i\tCcos(x_i)\n");

  std::array<float, kMaxNumbers> numbers{};
  for (int32_t i = 0; i < n; ++i) {
    if (!input) {
      errno = open_error;
      Die("cannot open '%s':", kInputName);
    }
    float& entry = numbers[static_cast<std::size_t>(i)];
    if (const ReadStatus s = ReadReal(input, entry); s != ReadStatus::kOk)
      DieUnreadNumber(i + 1, s);
    // The row shows the number as it was stored, in single precision, and the cosine of that.
    const double x = entry;
    PrintOut(stdout, nullptr, "%d\t%.6f\t%.6f\n", i + 1, x, std::cos(x));
  }

  if (input) std::fclose(input);
  CloseOut(stdout, nullptr);
  return 0;
}
