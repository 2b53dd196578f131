// sinetable: asks for a minimum, a maximum and a step and prints a table that sets the library
// sine beside the two-term series x - x^3/6 and their difference, one row per step from the
// minimum, with a closing row for the maximum itself where the steps do not land on it.
#include <cstdint>
#include <cstdio>

#include "common/output.h"
#include "common/program.h"
#include "common/read.h"
#include "sinetable/table.h"

namespace {

// Writes the prompt line, puts it on the screen, then reads the answer; what names the value
// in the message when there is none to read.
float Ask(const char* prompt, const char* what) {
  PrintOut(stdout, nullptr, "%s\n", prompt);
  FlushOut(stdout, nullptr);
  float value = 0;
  if (const ReadStatus s = ReadReal(stdin, value); s != ReadStatus::kOk) DieUnread(what, s);
  return value;
}

}  // namespace

int main() {
  StartProgram("sinetable");
  const float min = Ask("please enter the min value", "the minimum");
  const float max = Ask("please enter the max value", "the maximum");
  const float step = Ask("please enter the step value", "the step");

  const LastIndex last = FindLastIndex(min, max, step);
  if (last.refusal) Die("%s", last.refusal);

  PrintOut(stdout, nullptr, "min\t\tmax\t\tstep\t\tn\t\tname\n");
  PrintOut(stdout, nullptr, "%.6f\t%.6f\t%.6f\t%d\t%s\n", static_cast<double>(min),
           static_cast<double>(max), static_cast<double>(step), last.k + 1, "Dorvane");
  PrintOut(stdout, nullptr, "i\t\tx\t\tCsin\t\tMsin\t\tError\n");
  WriteRows(stdout, min, max, step, last.k);
  CloseOut(stdout, nullptr);
  return 0;
}
