// The input a program names and reads, and the locks by which it and a report stay whole.
// The report itself is common/report.h's.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Opens the file of that name for reading, or dies with "name: cannot open 'name': reason".
// A name holding a zero byte is refused with the reason "the name holds a zero byte", as the
// system would take only the part before it and open another file. A regular file is read under
// a shared lock (LockInput), which lasts until UnlockInput or the close of the stream.
std::FILE* OpenInput(const std::string& name);

// Takes a shared lock (flock) on the file open for reading at fd when it is a regular file, so
// that no run empties or writes it while it is read: a run writing a report holds the exclusive
// lock for as long as it does. When another program holds the file locked, the run says once on
// standard error "name: waiting for 'name', which another program has locked" and waits (see
// LockOrWait). On a file system that refuses locks the file is read unlocked; any other failure
// dies with "name: cannot lock 'name': reason". A FIFO, a device or a terminal is read without a
// lock.
void LockInput(int fd, std::string_view name);

// Lets go of the shared lock of an input that has been read to its end. It must go before the
// report is locked, since the report may be the input itself under another name, and flock
// would make the run wait for ever for the lock it holds on another descriptor of the file.
void UnlockInput(std::FILE* input);

// Takes a lock of the kind operation names (LOCK_SH or LOCK_EX) on fd; returns 0, or the errno
// of a failure. A lock held by another program is tried for first without waiting, so that the
// wait that follows can be named: a run that hangs without a word looks like a fault, while one
// that says what it waits for can be helped (a run started under flock(1) on its own report
// waits for ever, since it waits for its own parent). The run then says once on standard error
// "name: waiting for 'name', which another program has locked" (told says whether it has said
// so already) and waits. Only that first attempt, refused with EOPNOTSUPP or ENOLCK, means a
// file system without locks, and returns 0 with no lock taken; after a wait, every failure is
// one.
int LockOrWait(int fd, int operation, std::string_view name, bool& told);

// A stream on the descriptor fd with fdopen's mode; dies with "name: Cannot allocate memory"
// when there is no memory for it.
std::FILE* OpenStream(int fd, const char* mode);
