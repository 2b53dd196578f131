// Checked output: every write, flush and close of standard output or of a file the program
// writes is tested, and a failure ends the program with the reason. A report's sync and close are
// common/report.h's.
#pragma once

#include <cstddef>
#include <cstdio>

// Checked output. name is the file's name, or nullptr for standard output; it only shapes the
// message ("name: cannot write 'name': reason", or "name: write error: reason").
void WriteOut(std::FILE* out, const char* name, const void* data, std::size_t size);
void PrintOut(std::FILE* out, const char* name, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Pushes everything buffered to the system; used before each read so that a prompt is on the
// screen before its answer is typed.
void FlushOut(std::FILE* out, const char* name);
// Flushes and closes, and dies if either, or any write before them, failed. After standard
// output has been closed here, nothing touches it again, the message of a failure included.
void CloseOut(std::FILE* out, const char* name);
// Output formatted in place into one large block and handed to the stream with WriteOut only
// when the block is full: a table of a million lines is ordinary, and a formatted write per line
// would cost several times what computing it does. The 64 KiB block is static storage, since a
// program may be started with a stack too small for it; so one block is in use at a time.
struct OutputBlock {
  std::FILE* out;
  const char* name;  // as WriteOut takes it
  char* start;
  char* next;  // where the next text goes
  char* end;
};

// Takes the block, empty, for output to out.
OutputBlock StartBlock(std::FILE* out, const char* name);

// Writes out what the block holds, checked, and empties it. The last text of a run is handed
// over this way too.
void WriteBlock(OutputBlock& block);

// Puts text at the end of the block: format is given where to write, with room for at least
// `most` bytes, and returns the end of what it wrote. When less room is left, what the block
// holds is written out first.
template <typename Format>
inline void PutInBlock(OutputBlock& block, std::size_t most, Format format) {
  if (static_cast<std::size_t>(block.end - block.next) < most) WriteBlock(block);
  block.next = format(block.next);
}
