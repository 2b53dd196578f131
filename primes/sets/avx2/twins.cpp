// The builds of the AVX2 set whose pieces the tests and the fuzz targets try, kept apart from the
// set's own file, which is compiled once for each emulated build.
#include "primes/sets/avx2/set.h"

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
