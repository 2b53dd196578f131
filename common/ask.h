// The questions of the dialogues: each writes its prompt, puts it on the screen, reads one
// answer from standard input and, when there is none to read, dies naming what was asked.
#pragma once

#include <cstdint>
#include <string>

// How an integer answer may be written: "%d" takes decimal digits only, "%i" also an octal
// number after a leading 0 and a hexadecimal one after 0x or 0X.
enum class IntegerForm { kDecimal, kAnyBase };

// Each writes prompt exactly as given: a prompt that is a whole line ends in '\n', one that the
// answer is typed beside does not. Standard output is then flushed, so that the prompt is on
// the screen before the answer is typed, and the answer is read as ReadInteger, ReadReal or
// ReadFileName reads it. An answer that cannot be read ends the program with "name: cannot
// read WHAT: reason".
int32_t AskInteger(const char* prompt, IntegerForm form, const char* what);
float AskReal(const char* prompt, const char* what);
std::string AskFileName(const char* prompt, const char* what);
