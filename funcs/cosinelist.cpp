// cosinelist: asks how many numbers to take, reads that many from the file "input" in the
// working directory and lists each one, numbered from 1, beside its cosine.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/ask.h"
#include "common/files.h"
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

// The stream of the file, made when the first number is wanted. The file was opened without
// waiting, and a FIFO opened so has its writer still to come: the wait for it is here, where a
// blocking open would have waited. poll waits until the FIFO holds something to read or a
// writer has come and gone, and returns at once when a writer has already written; opening the
// FIFO again, blocking, would instead wait for ever for a writer that has been and left. From
// then on every read waits, as on a file opened the ordinary way.
std::FILE* StartReading(int fd, int open_error) {
  if (fd < 0) {
    errno = open_error;
    Die("cannot open '%s':", kInputName);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) DieUnreadNumber(1, ReadStatus::kError);
  // The numbers are read as the rows are written, so the shared lock lasts until the file is
  // closed at the end of the list: no run empties or rewrites it in between.
  LockInput(fd, kInputName);
  if (S_ISFIFO(st.st_mode)) {
    pollfd writer = {fd, POLLIN, 0};
    while (poll(&writer, 1, -1) < 0)
      if (errno != EINTR) DieUnreadNumber(1, ReadStatus::kError);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
    DieUnreadNumber(1, ReadStatus::kError);
  return OpenStream(fd, "r");
}

}  // namespace

int main() {
  StartProgram("cosinelist");
  // The file is opened before the dialogue, but a failed open is reported only when the first
  // number is wanted: a count of 0 or less never needs the file. Nor does the opening wait, as
  // it would for the writer of a FIFO.
  const int fd = open(kInputName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const int open_error = errno;

  // The count is typed after the tab, on the prompt's own line.
  const int32_t n = AskInteger("How many numbers?\t", IntegerForm::kDecimal, "the count");
  if (n > kMaxNumbers) Die("cannot list %d numbers: at most %d fit in the table", n, kMaxNumbers);
  PrintOut(stdout, nullptr, "i\tx_i\tCcos(x_i)\n");

  std::FILE* input = nullptr;
  std::array<float, kMaxNumbers> numbers{};
  for (int32_t i = 0; i < n; ++i) {
    if (!input) input = StartReading(fd, open_error);
    float& entry = numbers[static_cast<std::size_t>(i)];
    if (const ReadStatus s = ReadReal(input, entry); s != ReadStatus::kOk)
      DieUnreadNumber(i + 1, s);
    // The row shows the number as it was stored, in single precision, and the cosine of that.
    const double x = entry;
    PrintOut(stdout, nullptr, "%d\t%.6f\t%.6f\n", i + 1, x, std::cos(x));
  }

  if (input)
    std::fclose(input);
  else if (fd >= 0)
    close(fd);
  CloseOut(stdout, nullptr);
  return 0;
}
