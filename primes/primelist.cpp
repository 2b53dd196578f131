#include "primes/primelist.h"

#include <charconv>

#include "common/output.h"

void WritePrimeList(std::FILE* file, const char* name, const int32_t* table, int32_t n) {
  // Room for any Integer, sign included, and its newline.
  constexpr std::size_t kMaxLineLength = 11 + 1;
  OutputBlock block = StartBlock(file, name);
  for (int32_t i = 0; i < n; ++i) {
    PutInBlock(block, kMaxLineLength, [&](char* p) {
      p = std::to_chars(p, p + kMaxLineLength - 1, table[i]).ptr;
      *p = '\n';
      return p + 1;
    });
  }
  WriteBlock(block);
}
