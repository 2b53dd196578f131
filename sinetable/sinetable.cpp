// sinetable: asks for a minimum, a maximum and a step and prints a table that sets the library
// sine beside the two-term series x - x^3/6 and their difference, one row per step from the
// minimum, with a closing row for the maximum itself where the steps do not land on it.
#include <cstdint>
#include <cstdio>

#include "common/ask.h"
#include "common/output.h"
#include "common/program.h"
#include "sinetable/table.h"

int main() {
  StartProgram("sinetable");
  const float min = AskReal("please enter the min value\n", "the minimum");
  const float max = AskReal("please enter the max value\n", "the maximum");
  const float step = AskReal("please enter the step value\n", "the step");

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
