// The start of a run and its one way out on a failure: the program's name is set once, by
// StartProgram, and every message after it is "name: what failed".
#pragma once

// Called first thing in main. Makes sure descriptors 0, 1 and 2 are open: a closed one is
// filled with /dev/null opened the wrong way round (write-only for 0, read-only for 1 and 2),
// so that every use of it still fails with "Bad file descriptor" and no file the program opens
// can take its place. From then on an allocation by operator new that fails ends the program
// with "name: Cannot allocate memory" and exit status 1 instead of an exception. SIGXFSZ is
// ignored, so that a write past a file size limit (ulimit -f) fails with "File too large" and is
// reported like any failed write, instead of ending the run without a word; SIGPIPE is left as
// it came, the one signal by which a run ends.
void StartProgram(const char* name);

// Writes "name: message" and a newline to standard error, made as Die makes its message, and
// returns: for what a run says about itself while it goes on, such as a wait for a lock.
void Say(const char* fmt, ...) __attribute__((format(printf, 1, 2), nonnull(1)));

// Writes "name: message" and a newline to standard error and exits with status 1. A message
// that ends in ':' is followed by a blank and the text of the current errno. Whatever
// standard output already holds is flushed first, so it keeps what the program wrote. fmt is
// never null; saying so keeps GCC's format checks from warning about a null one under the
// sanitizers.
[[noreturn]] void Die(const char* fmt, ...) __attribute__((format(printf, 1, 2), nonnull(1)));

// Die with the text of err instead of the current errno; standard output is flushed first
// only when flush_stdout is set, since a stream that fclose has released must not be touched.
[[noreturn]] void DieWithError(bool flush_stdout, int err, const char* fmt, ...)
    __attribute__((format(printf, 3, 4), nonnull(3)));

// The one way a program ends when memory cannot be had: "name: Cannot allocate memory" and exit
// status 1. operator new comes here through the handler StartProgram sets; an allocation that
// reports its failure by a null pointer (malloc, aligned_alloc, fdopen) is followed by a call.
[[noreturn]] void DieOutOfMemory();
