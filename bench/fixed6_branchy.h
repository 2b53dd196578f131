// The row formatter of the sine table as it was before its sign and its rounding became
// arithmetic and its digits came three at a time: a branch on the sign, a branch on the
// rounding, and std::to_chars for the whole part and the index. Kept as the baseline that the
// benchmark measures the row formatter against.
#pragma once

#include "sinetable/table.h"

// Writes the row as FormatRow does, and as "%d\t%.6f\t%.6f\t%.6f\t%.6f\n" would.
char* BranchyFormatRow(char* p, const Row& row);
