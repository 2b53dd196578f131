// The int128 entry of the row formatters (fixed6.cpp, fixed6_wide.cpp) compiled a second time
// with its 128-bit values made of two 64-bit halves (fixed6_round.h): for the tests and the fuzz
// targets only, never in a program and never in the table the program chooses from. It runs the
// entry's code in every build, the ones without 128-bit integers among them, and holds the
// halves to the compiler's own 128-bit arithmetic where there is one.
#pragma once

#include <cstdint>
#include <vector>

#include "sinetable/fixed6.h"

namespace row_formatters_emulated {

char* FormatFixed6Int128(char* p, double value);
char* FormatFixed6Int128Row(char* p, int32_t index, double first, double second, double third,
                            double fourth);
char* FormatFixed6Wide(char* p, double value);

// The int128 entry's twin, "int128-emulated", usable in every build.
extern const RowFormatter kInt128Formatter;

}  // namespace row_formatters_emulated

// Every emulated build (fixed6_twins.cpp).
std::vector<Twin<RowFormatter>> RowFormatterTwins();

// What the tests and the fuzz targets hold to snprintf: every entry this build runs, then every
// twin.
std::vector<const RowFormatter*> RunnableRowFormatters();
