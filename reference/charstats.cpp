#include "reference/charstats.h"

namespace reference {

void TallyBytesPlain(ByteCounts& counts, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) ++counts[p[i]];
}

void TallyPairsPlain(PairCounts& counts, int& previous, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char code = p[i];
    if (code >= 128) continue;
    if (previous >= 0) ++counts[static_cast<std::size_t>(previous)][code];
    previous = code;
  }
}

}  // namespace reference
