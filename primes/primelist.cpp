#include "primes/primelist.h"

#include <charconv>

#include "common/output.h"

// The lines are formatted here and handed over in large blocks: one formatted write per prime
// would cost more than a fast search.
void WritePrimeList(std::FILE* file, const char* name, const int32_t* table, int32_t n) {
  // Static, not on the stack: a program may be started with a small stack.
  static char block[1 << 16];
  std::size_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (sizeof block - used < 16) {  // room for any Integer and its newline
      WriteOut(file, name, block, used);
      used = 0;
    }
    char* end = std::to_chars(block + used, block + sizeof block, table[i]).ptr;
    *end++ = '\n';
    used = static_cast<std::size_t>(end - block);
  }
  WriteOut(file, name, block, used);
}
