// The lists of the emulated builds, kept apart from the sets' own files, which are compiled once
// for each emulated build: primes/twins.inc, which the build writes, names every one.
#include "primes/kernels_emulated.h"

std::vector<EmulatedTwin> EmulatedTwins() {
  return {
#define SMALLTOOLS_TWIN(of, entry) {of, &entry},
#include "primes/twins.inc"
#undef SMALLTOOLS_TWIN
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
