// The lists of the emulated builds, kept apart from the sets' own files, which are compiled once
// for each emulated build.
#include "primes/kernels_emulated.h"

std::vector<EmulatedTwin> EmulatedTwins() {
  return {
      {"avx512", &avx512_emulated::low::kAvx512Kernels},
      {"avx512", &avx512_emulated::high::kAvx512Kernels},
      {"avx2", &avx2_emulated::low::kAvx2Kernels},
      {"avx2", &avx2_emulated::high::kAvx2Kernels},
      {"avx", &avx_emulated::kAvxKernels},
      {"neon", &neon_emulated::kNeonKernels},
  };
}

std::vector<const DivideKernels*> EmulatedKernels() {
  std::vector<const DivideKernels*> kernels;
  for (const EmulatedTwin& twin : EmulatedTwins()) kernels.push_back(twin.kernels);
  return kernels;
}

std::vector<const DivideKernels*> RunnableKernels() {
  std::vector<const DivideKernels*> kernels = UsableKernels();
  for (const DivideKernels* twin : EmulatedKernels()) kernels.push_back(twin);
  return kernels;
}

namespace avx2_emulated {

std::vector<const Avx2Set*> RunnableSets() {
  std::vector<const Avx2Set*> sets;
#if SMALLTOOLS_X86
  static const Avx2Set native = {&kAvx2Kernels, ReciprocalRange};
  if (kAvx2Kernels.usable()) sets.push_back(&native);
#endif
  sets.push_back(&low::kSet);
  sets.push_back(&high::kSet);
  return sets;
}

}  // namespace avx2_emulated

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
