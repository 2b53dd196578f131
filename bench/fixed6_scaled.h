// The "%.6f" of the sine table's reals as it was before a real was split into its whole part
// and a 64-bit fraction: |value| * 10^6 scaled in a 128-bit product with a shift by the
// exponent, divided by 10^6, its whole part written one group of three after another, and
// every real of 2^33 or more handed to the plain twin. Kept, in a file of its own and called
// for each real of a row as it was, as the baseline that the benchmark measures the row
// formatter against.
#pragma once

// Writes value as FormatFixed6 does, and as "%.6f" would.
char* ScaledFixed6(char* p, double value);
