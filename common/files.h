// The files a program names: the input it reads and the report it writes.
#pragma once

#include <cstdio>
#include <string>

// Opens the file of that name for reading, or dies with "name: cannot open 'name': reason".
// A name holding a zero byte is refused with the reason "the name holds a zero byte", as the
// system would take only the part before it and open another file.
std::FILE* OpenInput(const std::string& name);

// Creates the file of that name, or empties it when it exists, for writing a report or list
// that the program has made in full; dies with "name: cannot create 'name': reason" (or
// "cannot lock") when it cannot. Two runs that write one report at once leave it whole, the
// report of the run that took it last: the file is opened without being emptied, locked with
// flock, and only then emptied, and the lock lasts until the stream is closed. The file keeps
// its place, its links, its owner and its mode. A FIFO, a device or a terminal is written as
// it is, never emptied; on a file system that refuses locks the report is written unlocked.
std::FILE* CreateReport(const std::string& name);

// A stream on the descriptor fd with fdopen's mode; dies with "name: Cannot allocate memory"
// when there is no memory for it.
std::FILE* OpenStream(int fd, const char* mode);
