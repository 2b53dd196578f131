// Prints the instruction sets that the programs' fast paths are chosen by, as this processor
// answers for them: processor_sets, a line such as "avx512 avx2 avx popcnt" (empty where it has
// none of them). bench/versus -w runs it under lesser_processor to check that the programs will
// see the lesser processor they are to be timed on.
#include <cstdio>
#include <string>

#include "common/processor.h"

int main() {
  std::string sets;
  const auto add = [&sets](bool has, const char* name) {
    if (!has) return;
    if (!sets.empty()) sets += ' ';
    sets += name;
  };
  add(HasAvx512(), "avx512");
  add(HasAvx2(), "avx2");
  add(HasAvx(), "avx");
  add(HasPopcnt(), "popcnt");
  add(HasNeon(), "neon");
  std::printf("%s\n", sets.c_str());
  return std::fclose(stdout) == 0 ? 0 : 1;
}
