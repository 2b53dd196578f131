// The AVX2 ways of pairfreq's table (drop_avx2.cpp, mark_avx2.cpp) compiled against SIMDe, which
// carries out their instructions on any processor: for the tests only, never in a program and
// never in the table the program chooses from. The ways take no instruction whose result
// differs between processors, so one build stands in for the entry.
#pragma once

#include <cstddef>
#include <vector>

#include "charstats/tally.h"

namespace pair_ways_emulated {

std::size_t DropHighBytesAvx2(unsigned char* p, std::size_t n);
Marked TallyMarkedAvx2(PairTally& tally, unsigned char* p, std::size_t n);

// The AVX2 entry's twin, "avx2-emulated", usable on every processor.
extern const PairWays kAvx2Ways;

}  // namespace pair_ways_emulated

// Every emulated build, in the order of the table they stand in for (emulated.cpp).
std::vector<Twin<PairWays>> PairWaysTwins();

// What the tests hold to the plain count: every entry of the table that this processor runs,
// then every twin.
std::vector<const PairWays*> RunnablePairWays();
