// The bytes below 128 of a block, moved to its front: the stream of characters that pairfreq
// forms its pairs from.
#include <cstring>

#include "charstats/tally.h"

std::size_t DropHighBytes(unsigned char* p, std::size_t n) {
  // The write position never passes the read position, so the block is rewritten in place
  // and every byte is read before anything is stored over it.
  std::size_t kept = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    // Text is mostly eight characters below 128 in a row.
    if ((word & 0x8080808080808080u) == 0) {
      std::memcpy(p + kept, &word, 8);
      kept += 8;
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) {
      const unsigned char c = p[k];
      p[kept] = c;
      kept += c < 128;
    }
  }
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    p[kept] = c;
    kept += c < 128;
  }
  return kept;
}
