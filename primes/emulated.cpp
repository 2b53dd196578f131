// The lists of the AVX-512 builds, kept apart from divides_avx512.cpp, which is compiled once
// for each emulated one.
#include "primes/kernels_emulated.h"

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

std::vector<const DivideKernels*> Kernels() {
  std::vector<const DivideKernels*> kernels;
  for (const Avx512Set* set : Sets()) kernels.push_back(set->kernels);
  return kernels;
}

}  // namespace avx512_emulated
