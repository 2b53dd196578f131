// The small library every program shares: the start of a run, the exit with a message, the
// checked reads of the dialogue's answers, the names of files and the checked writes and closes
// of what the programs produce.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ---- The start of a run (io.cpp) ----

// Called first thing in main. Makes sure descriptors 0, 1 and 2 are open: a closed one is
// filled with /dev/null opened the wrong way round (write-only for 0, read-only for 1 and 2),
// so that every use of it still fails with "Bad file descriptor" and no file the program opens
// can take its place. From then on an allocation by operator new that fails ends the program
// with "prog: Cannot allocate memory" and exit status 1 instead of an exception.
void StartProgram(const char* prog);

// ---- Failures (io.cpp) ----

// Writes "prog: message" and a newline to standard error and exits with status 1. A message
// that ends in ':' is followed by a blank and the text of the current errno. Whatever
// standard output already holds is flushed first, so it keeps what the program wrote. fmt is
// never null; saying so keeps GCC's format checks from warning about a null one under the
// sanitizers.
[[noreturn]] void Die(const char* prog, const char* fmt, ...)
    __attribute__((format(printf, 2, 3), nonnull(2)));

// How a read of one answer ended.
enum class ReadStatus {
  kOk,
  kEnd,         // the input ended before the answer began
  kMalformed,   // the answer is not of the expected form
  kOutOfRange,  // a number that does not fit the type it is read into
  kError,       // the system reported a read error, or the answer cannot be held (errno says which)
};

// Dies with "prog: cannot read WHAT: REASON" for a read that did not end in kOk.
[[noreturn]] void DieUnread(const char* prog, const char* what, ReadStatus status);

// ---- Reading answers (read.cpp) ----
//
// Each read leaves the stream as the C library's formatted read of the same conversion would:
// the same characters consumed, the one that ended the answer pushed back. A read that meets a
// read error of the stream is kError, whatever it had taken by then.

// Reads a 32-bit signed integer the way "%i" (any_base) or "%d" reads one: optional white
// space, an optional sign, then digits; with any_base a leading 0 makes the number octal and
// a leading 0x or 0X hexadecimal. The read stops at the first character that can't continue
// the number and leaves it in the input. A value outside the 32-bit range is kOutOfRange,
// never a wrapped value.
ReadStatus ReadInteger(std::FILE* in, bool any_base, int32_t& value);

// Reads a single-precision real the way "%f" reads one: optional white space, an optional
// sign, then decimal digits with an optional point and exponent, a hexadecimal constant after
// 0x or 0X with an optional binary exponent, or the words inf, infinity or nan in any case. The
// value is the correctly rounded one strtof gives for the text, however long the text is; the
// read holds a fixed amount of it. A number too large for single precision is kOutOfRange
// (the words inf and infinity are not); one too small is rounded to a subnormal or to zero.
ReadStatus ReadReal(std::FILE* in, float& value);

// Reads one whitespace-delimited word, of any length, the way "%s" reads one: leading white
// space is skipped and the white space that ends the word stays in the input.
ReadStatus ReadWord(std::FILE* in, std::string& word);

// The longest file name the system accepts: PATH_MAX counts the name's terminating zero byte.
inline constexpr std::size_t kMaxNameLength = PATH_MAX - 1;

// Reads a file name the way ReadWord reads a word, but no further than a name the system could
// open: when the word reaches PATH_MAX bytes the read stops there and is kError with errno
// ENAMETOOLONG.
ReadStatus ReadFileName(std::FILE* in, std::string& name);

// ---- Names (names.cpp) ----

// A name as messages show it: bytes that print as themselves (printable ASCII and valid UTF-8
// for characters that are not control characters) stand as they are; every other byte is
// written as a backslash and three octal digits (\033, \177, \377), so that no message can
// drive the terminal. A name longer than any file name the system accepts ends in "...".
struct QuotedName {
  char text[4 * kMaxNameLength + 4];
};
QuotedName QuoteName(std::string_view name);

// Dies with "prog: WHAT 'name': reason", the name quoted as QuoteName quotes it; without a
// reason, the text of the current errno stands in its place. The quoted name, 16 KiB, is
// taken only on this way out, so that a caller keeps the small frame that a program started
// with a small stack can afford.
[[noreturn]] void DieNaming(const char* prog, const char* what, std::string_view name,
                            const char* reason = nullptr);

// Writes prompt as a whole line, flushed so that it is on the screen before the answer is
// typed, then reads a file name with ReadFileName; dies with "prog: cannot read WHAT: reason"
// when there is none.
std::string AskFileName(const char* prog, const char* prompt, const char* what);

// The printable code rule of the reports: codes 32 to 254 are written as the byte itself;
// 0 to 31 and 255 never are.
constexpr bool IsPrintableCode(int code) { return code >= 32 && code <= 254; }

// Opens the file of that name with mode "r" or "w", or dies with "prog: cannot open 'name':
// reason" ("cannot create" for "w"). A name holding a zero byte is refused with the reason
// "the name holds a zero byte", as the system would take only the part before it.
std::FILE* OpenOrDie(const char* prog, const std::string& name, const char* mode);

// ---- Writing output (io.cpp) ----

// Checked output. name is the file's name, or nullptr for standard output; it only shapes the
// message ("prog: cannot write 'name': reason", or "prog: write error: reason").
void WriteOut(const char* prog, std::FILE* out, const char* name, const void* data,
              std::size_t size);
void PrintOut(const char* prog, std::FILE* out, const char* name, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Pushes everything buffered to the system; used before each read so that a prompt is on the
// screen before its answer is typed.
void FlushOut(const char* prog, std::FILE* out, const char* name);
// Flushes and closes, and dies if either, or any write before them, failed. After standard
// output has been closed here, nothing touches it again, the message of a failure included.
void CloseOut(const char* prog, std::FILE* out, const char* name);
