// The counts of charfreq and pairfreq as the rules give them, one byte at a time straight into
// 64-bit counters: what the counting kernels are held to.
#pragma once

#include <cstddef>

#include "charstats/count.h"

namespace reference {

// Adds the bytes of p[0, n) to counts, each under its unsigned code.
void TallyBytesPlain(ByteCounts& counts, const unsigned char* p, std::size_t n);

// Adds the pairs of adjacent characters below 128 of p[0, n) to counts, the bytes 128 to 255
// left out of the stream. previous is the character before p[0], or -1 when there is none yet,
// and is left as the last character below 128, so that pieces handed over one after another
// count as one stream.
void TallyPairsPlain(PairCounts& counts, int& previous, const unsigned char* p, std::size_t n);

}  // namespace reference
