#include "common/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/names.h"
#include "common/program.h"

namespace {

void RefuseZeroByte(const char* what, const std::string& name) {
  if (name.find('\0') != std::string::npos) DieNaming(what, name, "the name holds a zero byte");
}

// Takes a lock of the kind operation names (LOCK_SH or LOCK_EX) on fd; returns 0, or the errno
// of a failure. A lock held by another program is tried for first without waiting, so that the
// wait that follows can be named: a run that hangs without a word looks like a fault, while one
// that says what it waits for can be helped (a run started under flock(1) on its own report
// waits for ever, since it waits for its own parent). told says whether the run has already
// said so, and it says so once. A file system that has no locks (some network ones) refuses
// with EOPNOTSUPP or ENOLCK; the file is then read or written as it would be without locking,
// since no lock is better than no report.
int Lock(int fd, int operation, std::string_view name, bool& told) {
  int r;
  do r = flock(fd, operation | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK) {
    if (!told) Say("waiting for '%s', which another program has locked", QuoteName(name));
    told = true;
    do r = flock(fd, operation);
    while (r != 0 && errno == EINTR);
  }
  if (r != 0 && errno != EOPNOTSUPP && errno != ENOLCK) return errno;
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name no longer leads to the regular file open at fd: another run removed or
// replaced it while this one waited for its lock. A name that cannot be looked up for any other
// reason is taken to lead there still, since the file was just opened by it.
bool Replaced(const std::string& name, const struct stat& open) {
  struct stat at_name;
  if (stat(name.c_str(), &at_name) != 0) return errno == ENOENT;
  return !SameFile(at_name, open);
}

// A report file open for writing, and whether this run made it.
struct ReportFile {
  int fd;
  bool created;
};

// Opens the report without emptying it: another run may be writing it, and only the holder of
// the lock may. The file is made with O_EXCL first, so that the run knows whether it made it;
// where it exists, it is opened as it is. A name that exists as a symbolic link to nothing makes
// the file it points to through the plain O_CREAT, and such a file is not taken for one the run
// made: it cannot tell that from a file that another run made in between.
ReportFile OpenReport(const std::string& name) {
  // O_NOCTTY: a terminal named as a file never becomes the program's controlling terminal.
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  int fd = open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) return {fd, true};
  if (errno == EEXIST) {
    fd = open(name.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) fd = open(name.c_str(), kFlags | O_CREAT, 0666);
  }
  if (fd < 0) DieNaming("cannot create", name);
  return {fd, false};
}

// Removes the report again when this run made it and fails before it has written to it: when
// the file is still empty and the name still leads to it. A file that was there before, or that
// has taken its place since, stays.
void RemoveWhatWasMade(const ReportFile& report, const std::string& name) {
  struct stat open, at_name;
  if (report.created && fstat(report.fd, &open) == 0 && S_ISREG(open.st_mode) &&
      open.st_size == 0 && stat(name.c_str(), &at_name) == 0 && SameFile(open, at_name))
    unlink(name.c_str());
}

// Ends a run whose report cannot be made ready, with "name: what 'name': reason".
[[noreturn]] void GiveUp(const ReportFile& report, const std::string& name, const char* what,
                         int err) {
  RemoveWhatWasMade(report, name);
  errno = err;
  DieNaming(what, name);
}

}  // namespace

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
  if (const int err = Lock(fd, LOCK_SH, name, told); err != 0) {
    errno = err;
    DieNaming("cannot lock", name);
  }
}

void UnlockInput(std::FILE* input) {
  // Where the lock was refused or never taken there is nothing to let go, and the call does
  // nothing; a lock that was granted is let go without fail.
  static_cast<void>(flock(fileno(input), LOCK_UN));
}

std::FILE* CreateReport(const std::string& name) {
  RefuseZeroByte("cannot create", name);
  bool told = false;
  for (;;) {
    const ReportFile report = OpenReport(name);
    struct stat st;
    if (fstat(report.fd, &st) != 0) GiveUp(report, name, "cannot create", errno);
    // A FIFO is locked too, so that the reports of two runs never mix in it; a device has no
    // content of its own to keep whole, and a lock on it (/dev/null) would only make unrelated
    // runs wait for each other.
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) {
      if (const int err = Lock(report.fd, LOCK_EX, name, told); err != 0)
        GiveUp(report, name, "cannot lock", err);
    }
    // Only a regular file holds what an earlier run wrote; the others cannot be emptied.
    if (S_ISREG(st.st_mode)) {
      // A run that failed while this one waited may have removed the file it made, and a file
      // no name leads to would take the report where nobody finds it: the name is opened again.
      if (Replaced(name, st)) {
        close(report.fd);
        continue;
      }
      if (ftruncate(report.fd, 0) != 0) GiveUp(report, name, "cannot create", errno);
    }
    std::FILE* const f = fdopen(report.fd, "w");
    // fdopen fails only for want of memory for the stream, the descriptor and mode being good.
    if (!f) {
      RemoveWhatWasMade(report, name);
      DieOutOfMemory();
    }
    return f;
  }
}

std::FILE* OpenStream(int fd, const char* mode) {
  std::FILE* const f = fdopen(fd, mode);
  // fdopen fails only for want of memory for the stream, the descriptor and mode being good.
  if (!f) DieOutOfMemory();
  return f;
}
