// The lists of the emulated builds, kept apart from the ways' own files, which are compiled once
// more for the emulated build.
#include "charstats/ways_emulated.h"

std::vector<PairWaysTwin> PairWaysTwins() { return {{"avx2", &pair_ways_emulated::kAvx2Ways}}; }

std::vector<const PairWays*> RunnablePairWays() {
  std::vector<const PairWays*> ways = UsablePairWays();
  for (const PairWaysTwin& twin : PairWaysTwins()) ways.push_back(twin.ways);
  return ways;
}
