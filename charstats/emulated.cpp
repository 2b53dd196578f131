// The lists of the emulated builds, kept apart from the ways' own files, which are compiled once
// more for the emulated build.
#include "charstats/ways_emulated.h"

std::vector<Twin<PairWays>> PairWaysTwins() { return {{"avx2", &pair_ways_emulated::kAvx2Ways}}; }

std::vector<const PairWays*> RunnablePairWays() {
  return WithTwins(UsablePairWays(), PairWaysTwins());
}
