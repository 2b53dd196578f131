// Reals in fixed notation with six decimals, the way "%.6f" writes a double.
#pragma once

#include <cstddef>

// The longest text "%.6f" gives for a double: a sign, 309 digits, the point and six decimals.
inline constexpr std::size_t kMaxFixed6Length = 317;

// Write value as "%.6f" writes it, to p with room for kMaxFixed6Length characters, and return
// the end of what they wrote. FormatFixed6 is the fast one; FormatFixed6Plain, the plain twin
// it is tested against and hands what it cannot do to, is std::to_chars.
char* FormatFixed6(char* p, double value);
char* FormatFixed6Plain(char* p, double value);
