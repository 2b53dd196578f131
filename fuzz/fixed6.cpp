// The row formatter's "%.6f", the fast one and its plain twin, against snprintf on every double
// the bytes hold: each eight bytes in the machine's order are one double's bits, and a shorter
// tail is filled up with zero bytes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz.h"
#include "sinetable/fixed6.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  struct Formatter {
    const char* name;
    char* (*format)(char*, double);
  };
  const Formatter formatters[] = {{"FormatFixed6", FormatFixed6}, {"FormatFixed6Plain", FormatFixed6Plain}};
  for (std::size_t at = 0; at < size; at += 8) {
    uint64_t bits = 0;
    std::memcpy(&bits, data + at, std::min<std::size_t>(8, size - at));
    const double value = std::bit_cast<double>(bits);
    char expected[kMaxFixed6Length + 2];
    const int length = std::snprintf(expected, sizeof expected, "%.6f", value);
    for (const Formatter& f : formatters) {
      // Exactly the room the formatter may use, so that the address sanitizer sees a byte more.
      char text[kMaxFixed6Length];
      const char* end = f.format(text, value);
      const std::string ours(text, static_cast<std::size_t>(end - text));
      if (ours != std::string(expected, static_cast<std::size_t>(length)))
        Differ("%s of %a (%016llx) is %s, snprintf's \"%%.6f\" %s", f.name, value,
               static_cast<unsigned long long>(bits), ours.c_str(), expected);
    }
  }
  return 0;
}
