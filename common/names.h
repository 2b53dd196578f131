// File names as messages show them, and the printable code rule by which reports show bytes.
#pragma once

#include <string_view>

// A name as messages show it: bytes that print as themselves (printable ASCII and valid UTF-8
// for characters that are not control characters) stand as they are; every other byte is
// written as a backslash and three octal digits (\033, \177, \377), so that no message can
// drive the terminal. A name longer than any file name the system accepts ends in "...".
// The text, up to 16 KiB, is kept in static storage, which the next call overwrites: it is
// made only on the way out of a failing program, whose stack may be too small to hold it.
const char* QuoteName(std::string_view name);

// Dies with "name: WHAT 'name': reason", the name quoted as QuoteName quotes it; without a
// reason, the text of the current errno stands in its place.
[[noreturn]] void DieNaming(const char* what, std::string_view name, const char* reason = nullptr);

// Dies with "name: WHAT 'name': the name holds a zero byte" when it does: the system would take
// only the part before it, and open or create another file.
void RefuseZeroByte(const char* what, std::string_view name);

// The printable code rule of the reports: codes 32 to 254 are written as the byte itself;
// 0 to 31 and 255 never are.
constexpr bool IsPrintableCode(int code) { return code >= 32 && code <= 254; }
