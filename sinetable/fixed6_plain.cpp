#include <charconv>

#include "sinetable/fixed6.h"

// std::to_chars with a fixed precision of 6 gives exactly the digits, the sign of a negative
// zero and the "inf" and "nan" spellings that "%.6f" gives, for every double.
char* FormatFixed6Plain(char* p, double value) {
  return std::to_chars(p, p + kMaxFixed6Length, value, std::chars_format::fixed, 6).ptr;
}
