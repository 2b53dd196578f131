// The files a program names: the input it reads and the report it writes.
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
// standard error "name: waiting for 'name', which another program has locked" and waits. On a
// file system that refuses locks the file is read unlocked; any other failure dies with
// "name: cannot lock 'name': reason". A FIFO, a device or a terminal is read without a lock.
void LockInput(int fd, std::string_view name);

// Lets go of the shared lock of an input that has been read to its end. It must go before the
// report is locked, since the report may be the input itself under another name, and flock
// would make the run wait for ever for the lock it holds on another descriptor of the file.
void UnlockInput(std::FILE* input);

// Creates the file of that name, or empties it when it exists, for writing a report or list
// that the program has made in full; dies with "name: cannot create 'name': reason" (or
// "cannot lock") when it cannot. Two runs that write one report at once leave it whole, the
// report of the run that took it last: the file is opened without being emptied, locked with
// flock, and only then emptied, and the lock lasts until the stream is closed. A run that must
// wait for the lock says so once, as LockInput does. The file keeps its place, its links, its
// owner and its mode. A FIFO is locked and written as it is; a device or a terminal is written
// as it is, without a lock; neither is emptied. On a file system that refuses locks the report
// is written unlocked. A run that made the file and
// fails before it has written to it removes it again; a file that was there before is never
// removed.
std::FILE* CreateReport(const std::string& name);

// A stream on the descriptor fd with fdopen's mode; dies with "name: Cannot allocate memory"
// when there is no memory for it.
std::FILE* OpenStream(int fd, const char* mode);
