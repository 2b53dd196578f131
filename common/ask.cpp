/*
 * Puts a question on standard output and reads its answer from standard input, the askers
 * differing only in the reader whose status they check.
 */
#include "common/ask.h"

#include <cstdio>
#include <cstring>

#include "common/output.h"
#include "common/read.h"

namespace {

void Prompt(const char* prompt) {
  // Written as bytes, not as a format, so a '%' in a prompt stays as it is.
  WriteOut(stdout, nullptr, prompt, std::strlen(prompt));
  FlushOut(stdout, nullptr);
}

}  // namespace

int32_t AskInteger(const char* prompt, IntegerForm form, const char* what) {
  Prompt(prompt);
  int32_t value = 0;
  // The answer 010 gives 8 with kAnyBase and 10 with kDecimal.
  const ReadStatus s = ReadInteger(stdin, form == IntegerForm::kAnyBase, value);
  if (s != ReadStatus::kOk) DieUnread(what, s);
  return value;
}

float AskReal(const char* prompt, const char* what) {
  Prompt(prompt);
  float value = 0;
  if (const ReadStatus s = ReadReal(stdin, value); s != ReadStatus::kOk) DieUnread(what, s);
  return value;
}

std::string AskFileName(const char* prompt, const char* what) {
  Prompt(prompt);
  std::string name;
  if (const ReadStatus s = ReadFileName(stdin, name); s != ReadStatus::kOk) DieUnread(what, s);
  return name;
}
