// The plain entry of the row formatters, which every build runs.
#include <charconv>
#include <initializer_list>

#include "sinetable/fixed6.h"

// std::to_chars with a fixed precision of 6 gives exactly the digits, the sign of a negative
// zero and the "inf" and "nan" spellings that "%.6f" gives, for every double.
char* FormatFixed6Plain(char* p, double value) {
  return std::to_chars(p, p + kMaxFixed6Length, value, std::chars_format::fixed, 6).ptr;
}

char* FormatFixed6PlainRow(char* p, int32_t index, double first, double second, double third,
                           double fourth) {
  p = FormatInteger(p, index);
  for (const double value : {first, second, third, fourth}) {
    *p++ = '\t';
    p = FormatFixed6Plain(p, value);
  }
  *p++ = '\n';
  return p;
}
