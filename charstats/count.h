// The counting behind charfreq and pairfreq: one pass over the whole input in large blocks,
// with memory that does not grow with it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// How often each byte code 0 to 255 occurs, every byte under its unsigned code.
using ByteCounts = std::array<uint64_t, 256>;

// How often each ordered pair of adjacent characters occurs: the pair (first, second) at
// [first][second]. Bytes 128 to 255 are dropped from the stream before pairs are formed, so the
// table has no row and no column for them.
using PairCounts = std::array<std::array<uint64_t, 128>, 128>;

// Read in to its end and set counts from what was read. Both return 0, or the errno of a read
// that failed, and the counts are then those of a part of the input only. Without memory for
// their tables they end the program through DieOutOfMemory, as every allocation does.
int CountBytes(std::FILE* in, ByteCounts& counts);
int CountPairs(std::FILE* in, PairCounts& counts);
