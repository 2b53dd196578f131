// greeting: writes the line "hello<TAB>world" three times. It reads nothing.
#include <cstdio>

#include "common/output.h"
#include "common/program.h"

int main() {
  StartProgram("greeting");

  for (int i = 0; i < 3; ++i) PrintOut(stdout, nullptr, "hello\tworld\n");

  CloseOut(stdout, nullptr);
  return 0;
}
