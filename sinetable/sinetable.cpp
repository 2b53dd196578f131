// sinetable: asks for a minimum, a maximum and a step and prints a table that sets the library
// sine beside the two-term series x - x^3/6 and their difference, one row per step from the
// minimum, with a closing row for the maximum itself where the steps do not land on it.
#include <cstdint>
#include <cstdio>

#include "common/io.h"
#include "sinetable/table.h"

namespace {

constexpr const char* kProg = "sinetable";

// Writes the prompt line, puts it on the screen, then reads the answer; what names the value
// in the message when there is none to read.
float Ask(const char* prompt, const char* what) {
  PrintOut(kProg, stdout, nullptr, "%s\n", prompt);
  FlushOut(kProg, stdout, nullptr);
  float value = 0;
  if (const ReadStatus s = ReadReal(stdin, value); s != ReadStatus::kOk) DieUnread(kProg, what, s);
  return value;
}

}  // namespace

int main() {
  StartProgram(kProg);
  const float min = Ask("please enter the min value", "the minimum");
  const float max = Ask("please enter the max value", "the maximum");
  const float step = Ask("please enter the step value", "the step");

  const LastIndex last = FindLastIndex(min, max, step);
  if (last.refusal) Die(kProg, "%s", last.refusal);

  PrintOut(kProg, stdout, nullptr, "min\t\tmax\t\tstep\t\tn\t\tname\n");
  PrintOut(kProg, stdout, nullptr, "%.6f\t%.6f\t%.6f\t%d\t%s\n", static_cast<double>(min),
           static_cast<double>(max), static_cast<double>(step), last.k + 1, "Dorvane");
  PrintOut(kProg, stdout, nullptr, "i\t\tx\t\tCsin\t\tMsin\t\tError\n");
  WriteRows(kProg, stdout, min, max, step, last.k);
  CloseOut(kProg, stdout, nullptr);
  return 0;
}
