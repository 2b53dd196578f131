// The table walk of every kernel set this processor runs, and of the emulated AVX-512 builds,
// against the remainder loop: stop with false at the first entry above the limit or after count
// entries, with true at the first entry that divides c. The table holds up to 80 rising entries, in
// a block of exactly that size, so that the address sanitizer sees any read past it. The first byte
// says how the others make the case:
// - bit 0: the entries are consecutive primes, as the cache search's table holds them;
//   otherwise any rising entries from 2 up;
// - bit 1: c is a multiple of one of the entries, plus -2 to 2, so that hits, and near misses,
//   are common rather than rare;
// - bit 2: the limit is the cache search's own, the square root of c; bit 3: there is no limit;
//   otherwise it is any Integer.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz.h"
#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "reference/primes.h"

namespace {

using reference::IntegerRoot;

constexpr int32_t kMaxCount = 80;

// Every prime below 2^21.
const std::vector<int32_t>& Primes() {
  static const std::vector<int32_t> primes = reference::PrimesBelow(1 << 21);
  return primes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const uint8_t mode = in.Take8();
  auto count = static_cast<int32_t>(in.TakeBetween(0, kMaxCount));
  const std::unique_ptr<int32_t[]> table(new int32_t[static_cast<std::size_t>(count)]);
  if (mode & 1) {
    const std::vector<int32_t>& primes = Primes();
    const auto from = static_cast<std::size_t>(
        in.TakeBetween(0, static_cast<int64_t>(primes.size()) - kMaxCount));
    std::copy(primes.begin() + static_cast<std::ptrdiff_t>(from),
              primes.begin() + static_cast<std::ptrdiff_t>(from) + count, table.get());
  } else {
    int64_t entry = in.TakeBetween(2, INT32_MAX);
    for (int32_t i = 0; i < count; ++i) {
      if (entry > INT32_MAX) {
        count = i;
        break;
      }
      table[static_cast<std::size_t>(i)] = static_cast<int32_t>(entry);
      entry += in.TakeBetween(1, 1 << 16);
    }
  }

  auto c = static_cast<int32_t>(in.TakeBetween(INT32_MIN, INT32_MAX));
  if ((mode & 2) && count > 0) {
    const int32_t e = table[static_cast<std::size_t>(in.TakeBetween(0, count - 1))];
    const int64_t multiple = e * in.TakeBetween(0, INT32_MAX / e);
    c = static_cast<int32_t>(std::clamp<int64_t>(multiple + in.TakeBetween(-2, 2), 0, INT32_MAX));
  }
  int32_t limit = 0;
  if ((mode & 4) && c >= 0)
    limit = IntegerRoot(c);
  else if (mode & 8)
    limit = INT32_MAX;
  else
    limit = static_cast<int32_t>(in.TakeBetween(INT32_MIN, INT32_MAX));
  // A negative c comes with a limit below the first entry, which ends the walk before any
  // division.
  if (c < 0 && count > 0) limit = std::min(limit, table[0] - 1);

  const bool plain = TablePlain(c, table.get(), 0, count, limit);
  std::vector<const DivideKernels*> sets = UsableKernels();
  for (const DivideKernels* set : avx512_emulated::Kernels()) sets.push_back(set);
  for (const DivideKernels* set : sets) {
    const bool ours = set->table(c, table.get(), count, limit);
    if (ours != plain)
      Differ("%s walks %d entries from %d, limit %d, for %d to %s; the remainder loop to %s",
             set->name, count, count > 0 ? table[0] : 0, limit, c, ours ? "true" : "false",
             plain ? "true" : "false");
  }
  return 0;
}
