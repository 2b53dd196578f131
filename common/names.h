// File names: how messages show them, how they are asked for and opened, and the printable code
// rule by which reports show bytes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/read.h"

// A name as messages show it: bytes that print as themselves (printable ASCII and valid UTF-8
// for characters that are not control characters) stand as they are; every other byte is
// written as a backslash and three octal digits (\033, \177, \377), so that no message can
// drive the terminal. A name longer than any file name the system accepts ends in "...".
struct QuotedName {
  char text[4 * kMaxNameLength + 4];
};
QuotedName QuoteName(std::string_view name);

// Dies with "name: WHAT 'name': reason", the name quoted as QuoteName quotes it; without a
// reason, the text of the current errno stands in its place. The quoted name, 16 KiB, is
// taken only on this way out, so that a caller keeps the small frame that a program started
// with a small stack can afford.
[[noreturn]] void DieNaming(const char* what, std::string_view name, const char* reason = nullptr);

// Writes prompt as a whole line, flushed so that it is on the screen before the answer is
// typed, then reads a file name with ReadFileName; dies with "name: cannot read WHAT: reason"
// when there is none.
std::string AskFileName(const char* prompt, const char* what);

// The printable code rule of the reports: codes 32 to 254 are written as the byte itself;
// 0 to 31 and 255 never are.
constexpr bool IsPrintableCode(int code) { return code >= 32 && code <= 254; }

// Opens the file of that name with mode "r" or "w", or dies with "name: cannot open 'name':
// reason" ("cannot create" for "w"). A name holding a zero byte is refused with the reason
// "the name holds a zero byte", as the system would take only the part before it.
std::FILE* OpenOrDie(const std::string& name, const char* mode);
