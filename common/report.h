// The report a program writes from scratch, a frequency report or a prime list, from the moment
// its name is opened to its close.
#pragma once

#include <cstdio>
#include <string>

// A report open for writing, from CreateReport to CloseReport.
struct Report {
  std::FILE* stream;
  bool unnamed;  // made without a name, which CloseReport gives it
  bool told;     // the run has said that it waits for another program's lock
};

// Opens the report of that name, ready to be written from its start: locked, with its stream,
// and empty; dies with "name: cannot create 'name': reason" (or "cannot lock") when it cannot.
//
// Two runs that write one report at once leave it whole, the report of the run that took it last:
// the file is emptied only under an exclusive lock (flock), which lasts until CloseReport. A run
// that must wait for the lock says so once, as LockInput does, and after that wait any failure of
// the lock is a failure. A file that exists keeps its place, its links, its owner and its mode,
// and is left as it was by a run that fails before it is emptied. A file that does not exist is
// made without a name and given the report's name only once it is written and synced, so that a
// run that fails before, a write that fails included, leaves nothing under the name and never
// removes a file. A FIFO is locked and written as it is; a device or a terminal is written as it
// is, without a lock; neither is emptied. On a file system that refuses locks the report is
// written unlocked.
Report CreateReport(const std::string& name);

// Flushes the report, syncs it (fsync) when it is a regular file, gives a report made without a
// name its name and closes it, and dies with "name: cannot write 'name': reason" if any of these,
// or any write before them, failed. The sync makes a write that the disk fails only when it writes
// the file back (a full thin-provisioned disk, a failing device) end the run with the message and
// status 1, instead of a success over a report that is lost; the run waits for the disk to take
// the file. A file system that cannot sync (EINVAL) has nothing to wait for. Where another
// program has taken the name of a report made without one meanwhile, the report is written again
// into the file the name leads to, made ready as CreateReport makes a file that is there. The
// lock goes with the close.
void CloseReport(const Report& report, const std::string& name);
