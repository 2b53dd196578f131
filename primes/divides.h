// The divisions at the heart of both prime searches, done several at a time where the
// processor can: for 32-bit operands a double-precision quotient (single precision for
// operands below 2^24) is a whole number exactly when the division leaves no remainder, so a
// vector of divisions answers the same as the remainders would. The answers are those of the
// plain loops described below; only the number of divisions tried past a hit may differ.
#pragma once

#include <cstdint>

// Whether some d with lo <= d <= hi divides c. Needs 2 <= lo and hi < c.
bool AnyDivisorInRange(int32_t c, int32_t lo, int32_t hi);

// Walks table[0], table[1], ... as the cache test does: stops with false at the first entry
// above limit or after count entries, and with true at the first entry that divides c. No
// entry at or beyond count is ever read. The entries rise and are at least 2.
bool AnyDivisorInTable(int32_t c, const int32_t* table, int32_t count, int32_t limit);
