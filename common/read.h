// The checked reads of the dialogue's answers. Each read leaves the stream as the C library's
// formatted read of the same conversion would: the same characters consumed, the one that
// ended the answer pushed back. A read that meets a read error of the stream is kError,
// whatever it had taken by then.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// How a read of one answer ended.
enum class ReadStatus {
  kOk,
  kEnd,         // the input ended before the answer began
  kMalformed,   // the answer is not of the expected form
  kOutOfRange,  // a number that does not fit the type it is read into
  kError,       // the system reported a read error, or the answer cannot be held (errno says which)
};

// Dies with "name: cannot read WHAT: REASON" for a read that did not end in kOk.
[[noreturn]] void DieUnread(const char* what, ReadStatus status);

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

// The longest file name the system accepts: PATH_MAX counts the name's terminating zero byte.
inline constexpr std::size_t kMaxNameLength = PATH_MAX - 1;

// Reads a file name, one whitespace-delimited word, the way "%s" reads one: leading white space
// is skipped and the white space that ends the word stays in the input. The read goes no
// further than a name the system could open: when the word reaches PATH_MAX bytes it stops
// there and is kError with errno ENAMETOOLONG.
ReadStatus ReadFileName(std::FILE* in, std::string& name);
