#include "reference/extended.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace reference {

std::string Show(SoftExtended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

std::string Show(float x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%08x)", static_cast<double>(x), std::bit_cast<uint32_t>(x));
  return text;
}

std::string Show(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%016llx)", x,
                static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
  return text;
}

float QuietFloat(uint32_t bits) {
  const bool nan = (bits & 0x7f800000) == 0x7f800000 && (bits & 0x7fffff) != 0;
  return std::bit_cast<float>(nan ? bits | 0x400000 : bits);
}

#if SMALLTOOLS_X87_LONG_DOUBLE

long double Long(SoftExtended x) {
  long double value = 0;
  std::memcpy(&value, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &x.sign_exponent, 2);
  return value;
}

SoftExtended Soft(long double value) {
  SoftExtended x;
  std::memcpy(&x.significand, &value, 8);
  std::memcpy(&x.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return x;
}

#endif

}  // namespace reference
