// A report's whole life, from the moment its name is opened to its close. Each step is taken only
// when nothing that can still fail before it would leave the file wrong:
//
//   1. The file that the name leads to is opened as it is, without being emptied: another run may
//      be writing it, and only the holder of the lock may. Where no file goes by the name, one is
//      made without a name in the name's folder (O_TMPFILE).
//   2. It is locked, exclusively, waiting for any other run that holds it.
//   3. Its stream is made, which can fail for want of memory.
//   4. It is emptied. Until here a failure leaves a file that was there as it was.
//   5. It is written, flushed and synced (CloseReport).
//   6. A file made without a name is given the name now (linkat), whole and on the disk, and
//      every file is closed.
//
// No step removes a file. A file made in step 1 shows under the report's name only at step 6, so
// that a run that fails before it, for a full disk, a file size limit or a failed sync, leaves
// nothing under the name, and a name never leads to a report that is still to be written.
// Deciding afterwards whether a file under the name is one the run made, and may remove, cannot
// be done safely: between the run's making it and its lock, another run may have locked it,
// emptied it and written an empty report or be writing one, and the change time that such a run
// leaves is as coarse as the clock's tick, so the first run could not tell. Where the name has
// been taken meanwhile, or cannot be given, the report is written again into the file that the
// name then leads to, or makes, as into a file that was there before (steps 1 to 5 by the name).
// Where no file can be made without a name (a file system without O_TMPFILE, no /proc for the
// linkat, or a symbolic link to nothing, which names the file to make), the file is made by its
// name and treated as a file that was there before: a run that then fails before it writes
// leaves it empty.
#include "common/report.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "common/names.h"
#include "common/output.h"

namespace {

// O_NOCTTY: a terminal named as a file never becomes the program's controlling terminal.
constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
// A file made without a name is read back where its name has been taken meanwhile.
constexpr int kUnnamedFlags = O_TMPFILE | O_RDWR | O_NOCTTY | O_CLOEXEC;

// Ends a run whose report cannot be made ready, with "name: what 'name': reason". The
// descriptor, and with it any lock, goes with the run.
[[noreturn]] void GiveUp(const std::string& name, const char* what, int err) {
  errno = err;
  DieNaming(what, name);
}

// Whether the name no longer leads to the regular file open at fd: another program removed or
// replaced it while this run waited for its lock. A name that cannot be looked up for any other
// reason is taken to lead there still, since the file was just opened by it.
bool Replaced(const std::string& name, const struct stat& open) {
  struct stat at_name;
  if (stat(name.c_str(), &at_name) != 0) return errno == ENOENT;
  return at_name.st_dev != open.st_dev || at_name.st_ino != open.st_ino;
}

// Steps 2 to 4 for the file open at fd: locks it where it keeps a content or mixes writers (a
// regular file or a FIFO), makes its stream and empties it where it holds what an earlier run
// wrote (a regular file). A device has no content of its own to keep whole, and a lock on it
// (/dev/null) would only make unrelated runs wait for each other. Returns the stream, or nullptr
// when the file was opened by the name and the name no longer leads to it once the lock came:
// the file is then closed, untouched, and the name is to be opened again.
std::FILE* MakeReady(int fd, const std::string& name, bool by_name, bool& told) {
  struct stat st;
  if (fstat(fd, &st) != 0) GiveUp(name, "cannot create", errno);
  const bool regular = S_ISREG(st.st_mode);
  if (regular || S_ISFIFO(st.st_mode)) {
    if (const int err = LockOrWait(fd, LOCK_EX, name, told); err != 0)
      GiveUp(name, "cannot lock", err);
  }
  // A file that no name leads to would take the report where nobody finds it.
  if (by_name && regular && Replaced(name, st)) {
    close(fd);
    return nullptr;
  }
  std::FILE* const report = fdopen(fd, "w");
  if (!report) GiveUp(name, "cannot create", errno);
  if (regular && ftruncate(fd, 0) != 0) GiveUp(name, "cannot create", errno);
  return report;
}

// The folder in which a file of that name is made, or an empty string for a name that ends in
// '/', which names no file that can be made.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash + 1 == name.size()) return {};
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The name by which linkat gives the file open at fd a name of its own.
struct ProcPath {
  explicit ProcPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
  char text[32];
};

// Steps 1 to 4 for a report that does not exist: made without a name and made ready; CloseReport
// names it. Returns nullptr, having left nothing behind, where the file cannot be made or named
// this way; a failure of the file once made ends the run, with nothing under the name.
std::FILE* MakeUnnamed(const std::string& name, bool& told) {
  const std::string folder = FolderOf(name);
  if (folder.empty()) return nullptr;
  // A name that leads to no file but is there is a symbolic link to nothing, which linkat
  // would not follow: the file it names is made by the name.
  struct stat entry;
  if (lstat(name.c_str(), &entry) == 0) return nullptr;
  const int fd = open(folder.c_str(), kUnnamedFlags, 0666);
  if (fd < 0) return nullptr;
  if (access(ProcPath(fd).text, F_OK) != 0) {
    close(fd);
    return nullptr;
  }
  return MakeReady(fd, name, false, told);
}

// Flushes the report and syncs it when it is a regular file; dies with "cannot write" if either,
// or any write before them, failed.
void FlushAndSync(std::FILE* report, const std::string& name) {
  FlushOut(report, name.c_str());
  struct stat st;
  const int fd = fileno(report);
  if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && fsync(fd) != 0 && errno != EINVAL))
    DieNaming("cannot write", name);
}

// Writes what the file made without a name at fd holds into the report made ready by the name,
// then flushes, syncs and closes that. What has been handed on is let go of in the file at fd as
// the copy goes, so that the copy takes little more room on the disk than the report itself.
void CopyInto(int fd, std::FILE* into, const std::string& name) {
  // The block is free: the report has been handed to its stream whole.
  OutputBlock block = StartBlock(into, name.c_str());
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, block.next, static_cast<std::size_t>(block.end - block.next), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) DieNaming("cannot write", name);
    if (got == 0) break;
    block.next += got;
    WriteBlock(block);
    // A file system that cannot punch holes keeps the blocks until the run ends.
    (void)fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, got);
    at += got;
  }
  FlushAndSync(into, name);
  CloseOut(into, name.c_str());
}

// Step 6 for the report made without a name at fd, written and synced: gives it the name, or,
// where another program has taken the name meanwhile or the folder refuses it, writes it into
// the file the name then leads to, made ready as a file that was there (steps 1 to 5).
void GiveName(int fd, const std::string& name, bool& told) {
  struct stat made;
  if (fstat(fd, &made) != 0) DieNaming("cannot write", name);
  for (bool again = false;; again = true) {
    if (linkat(AT_FDCWD, ProcPath(fd).text, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    const int refusal = errno;
    int to = open(name.c_str(), kFlags);
    if (to < 0 && errno == ENOENT) {
      // The name went again after the link found it taken: it may be given now. Once only, so
      // that a folder that keeps saying so cannot hold the run.
      struct stat entry;
      if (refusal == EEXIST && !again && lstat(name.c_str(), &entry) != 0 && errno == ENOENT)
        continue;
      // A symbolic link to nothing names the file to make, and a folder that refuses the link
      // may still take a file made by the name.
      to = open(name.c_str(), kFlags | O_CREAT, 0666);
    }
    if (to < 0) DieNaming("cannot create", name);
    struct stat at_name;
    if (fstat(to, &at_name) != 0) DieNaming("cannot create", name);
    // The name leads to the report itself (a link made to it meanwhile, or a file system that
    // made the link and still refused it), whose lock this run holds: nothing is left to do.
    if (at_name.st_dev == made.st_dev && at_name.st_ino == made.st_ino) {
      close(to);
      return;
    }
    if (std::FILE* const into = MakeReady(to, name, true, told)) {
      CopyInto(fd, into, name);
      return;
    }
  }
}

}  // namespace

Report CreateReport(const std::string& name) {
  RefuseZeroByte("cannot create", name);
  bool told = false;
  for (;;) {
    int fd = open(name.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      if (std::FILE* const report = MakeUnnamed(name, told)) return {report, true, told};
      // A symbolic link to nothing makes the file it points to.
      fd = open(name.c_str(), kFlags | O_CREAT, 0666);
    }
    if (fd < 0) DieNaming("cannot create", name);
    if (std::FILE* const report = MakeReady(fd, name, true, told)) return {report, false, told};
  }
}

void CloseReport(const Report& report, const std::string& name) {
  FlushAndSync(report.stream, name);
  bool told = report.told;
  if (report.unnamed) GiveName(fileno(report.stream), name, told);
  CloseOut(report.stream, name.c_str());
}
