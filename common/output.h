// Checked output: every write, flush and close of standard output or of a file the program
// writes is tested, and a failure ends the program with the reason.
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
