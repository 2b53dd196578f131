// The divisibility tests at the heart of both prime searches. Each answers exactly what the
// plain remainder loop described beside it answers; only how many divisions are tried past a
// hit may differ. How the answers are computed (vector division, reciprocals, plain
// remainders) is chosen once for the processor in divides.cpp.
#pragma once

#include <cstdint>

// Whether some d with lo <= d <= hi divides c. Needs 2 <= lo and hi < c.
bool AnyDivisorInRange(int32_t c, int32_t lo, int32_t hi);

// Walks table[0], table[1], ... as the cache test does: stops with false at the first entry
// above limit or after count entries, and with true at the first entry that divides c. No
// entry at or beyond count is ever read. The entries rise and are at least 2; c is at least
// 0, or else limit is below table[0].
bool AnyDivisorInTable(int32_t c, const int32_t* table, int32_t count, int32_t limit);

// Bit i (0 to 7) is set when one of table[0] to table[7] divides first + i. Reads exactly
// those eight entries, which must be at least 2; needs 0 <= first <= INT32_MAX - 7.
uint32_t DivisibleByFirstEight(int32_t first, const int32_t* table);
