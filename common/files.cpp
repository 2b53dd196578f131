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

// Takes the lock that keeps a report whole, waiting for a run that holds it to close its
// report. A file system that has no locks (some network ones) refuses with EOPNOTSUPP or
// ENOLCK; the report is then written as it would be without locking, since no lock is better
// than no report.
void Lock(int fd, const std::string& name) {
  int r;
  do r = flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno != EOPNOTSUPP && errno != ENOLCK) DieNaming("cannot lock", name);
}

}  // namespace

std::FILE* OpenInput(const std::string& name) {
  RefuseZeroByte("cannot open", name);
  // O_NOCTTY: a terminal named as a file never becomes the program's controlling terminal.
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) DieNaming("cannot open", name);
  return OpenStream(fd, "r");
}

std::FILE* CreateReport(const std::string& name) {
  RefuseZeroByte("cannot create", name);
  // Not emptied here: another run may be writing it, and only the holder of the lock may.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) DieNaming("cannot create", name);
  Lock(fd, name);
  // Only a regular file holds what an earlier run wrote; the others cannot be emptied.
  struct stat st;
  if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0))
    DieNaming("cannot create", name);
  return OpenStream(fd, "w");
}

std::FILE* OpenStream(int fd, const char* mode) {
  std::FILE* const f = fdopen(fd, mode);
  // fdopen fails only for want of memory for the stream, the descriptor and mode being good.
  if (!f) DieOutOfMemory();
  return f;
}
