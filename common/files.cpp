#include "common/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/names.h"
#include "common/program.h"

std::FILE* OpenInput(const std::string& name) {
  RefuseZeroByte("cannot open", name);
  // O_NOCTTY: a terminal named as a file never becomes the program's controlling terminal.
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) DieNaming("cannot open", name);
  LockInput(fd, name);
  return OpenStream(fd, "r");
}

void LockInput(int fd, std::string_view name) {
  struct stat st;
  if (fstat(fd, &st) != 0) DieNaming("cannot lock", name);
  // Only a regular file is emptied and written anew by another run.
  if (!S_ISREG(st.st_mode)) return;
  bool told = false;
  if (const int err = LockOrWait(fd, LOCK_SH, name, told); err != 0) {
    errno = err;
    DieNaming("cannot lock", name);
  }
}

int LockOrWait(int fd, int operation, std::string_view name, bool& told) {
  int r;
  do r = flock(fd, operation | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  // Refused at once: this file system has no locks (some network ones), and the file is read or
  // written as it would be without locking, since no lock is better than no report.
  if (errno == EOPNOTSUPP || errno == ENOLCK) return 0;
  if (errno != EWOULDBLOCK) return errno;
  if (!told) Say("waiting for '%s', which another program has locked", QuoteName(name));
  told = true;
  do r = flock(fd, operation);
  while (r != 0 && errno == EINTR);
  // The refusal without waiting proved that locks work here: a failure now (the system out of
  // lock records, a network lock service failing) leaves the other program holding the file, and
  // going on would empty or read it under that program's hands.
  return r == 0 ? 0 : errno;
}

void UnlockInput(std::FILE* input) {
  // Where the lock was refused or never taken there is nothing to let go, and the call does
  // nothing; a lock that was granted is let go without fail.
  static_cast<void>(flock(fileno(input), LOCK_UN));
}

std::FILE* OpenStream(int fd, const char* mode) {
  std::FILE* const f = fdopen(fd, mode);
  // fdopen fails only for want of memory for the stream, the descriptor and mode being good.
  if (!f) DieOutOfMemory();
  return f;
}
