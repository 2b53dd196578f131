// greeting: writes the line "hello<TAB>world" three times. It reads nothing.
#include <cstdio>

#include "common/io.h"

int main() {
  constexpr const char* prog = "greeting";
  StartProgram(prog);

  for (int i = 0; i < 3; ++i) PrintOut(prog, stdout, nullptr, "hello\tworld\n");

  CloseOut(prog, stdout, nullptr);
  return 0;
}
