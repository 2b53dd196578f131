// The builds of the AVX-512 set whose pieces the tests and the fuzz targets try, kept apart from
// the set's own file, which is compiled once for each emulated build.
#include "primes/sets/avx512/set.h"

namespace avx512_emulated {

std::vector<const Avx512Set*> Sets() { return {&low::kSet, &high::kSet}; }

std::vector<const Avx512Set*> RunnableSets() {
  std::vector<const Avx512Set*> sets;
#if SMALLTOOLS_X86
  static const Avx512Set native = {&kAvx512Kernels, DivideRange512, ReciprocalRange512};
  if (kAvx512Kernels.usable()) sets.push_back(&native);
#endif
  for (const Avx512Set* set : Sets()) sets.push_back(set);
  return sets;
}

}  // namespace avx512_emulated
