// The lists of the emulated builds, kept apart from the sets' own files, which are compiled once
// for each emulated build: primes/twins.inc, which the build writes, names every one.
#include "primes/kernels_emulated.h"

std::vector<Twin<DivideKernels>> EmulatedTwins() {
  return {
#define SMALLTOOLS_TWIN(of, entry) {of, &entry},
#include "primes/twins.inc"
#undef SMALLTOOLS_TWIN
  };
}

std::vector<const DivideKernels*> EmulatedKernels() {
  std::vector<const DivideKernels*> kernels;
  for (const Twin<DivideKernels>& twin : EmulatedTwins()) kernels.push_back(twin.entry);
  return kernels;
}

std::vector<const DivideKernels*> RunnableKernels() {
  return WithTwins(UsableKernels(), EmulatedTwins());
}
