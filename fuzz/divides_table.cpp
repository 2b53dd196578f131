// The cache search's walk of every kernel set this processor runs, and of the emulated x86 and
// Advanced SIMD builds, against the remainder loop: a batch of up to kWalkBatch candidates, each
// with its own count of entries, against a table of odd entries held in a block of exactly the
// largest count, so that the address sanitizer sees any read past it; and the packing of the
// batch's primes from the remainder loop's answers, held to their order. The first byte says how
// the others make the case:
// - bit 0: the entries are consecutive odd primes, as the cache search's table holds them;
//   otherwise any rising odd entries from 3 to kWalkEntry;
// - bit 1: each candidate is a multiple of one of the entries, plus -2 to 2, so that hits, and
//   near misses, are common rather than rare;
// - bit 2: every candidate has the same count, as most of the search's batches do.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz.h"
#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "reference/primes.h"

namespace {

constexpr int32_t kMaxCount = 160;

// Every odd prime below 2^21.
const std::vector<int32_t>& OddPrimes() {
  static const std::vector<int32_t> primes = [] {
    std::vector<int32_t> all = reference::PrimesBelow(1 << 21);
    all.erase(all.begin());
    return all;
  }();
  return primes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const uint8_t mode = in.Take8();
  auto longest = static_cast<int32_t>(in.TakeBetween(1, kMaxCount));
  std::vector<int32_t> entries(static_cast<std::size_t>(longest));
  if (mode & 1) {
    const std::vector<int32_t>& primes = OddPrimes();
    const auto from = in.TakeBetween(0, static_cast<int64_t>(primes.size()) - kMaxCount);
    std::copy_n(primes.begin() + from, longest, entries.begin());
  } else {
    int64_t entry = 2 * in.TakeBetween(1, kWalkEntry / 2);
    for (int32_t i = 0; i < longest; ++i) {
      if (entry + 1 > kWalkEntry) {
        longest = i;
        break;
      }
      entries[static_cast<std::size_t>(i)] = static_cast<int32_t>(entry + 1);
      entry += 2 * in.TakeBetween(1, 1 << 12);
    }
    if (longest == 0) return 0;
  }

  const auto m = static_cast<int32_t>(in.TakeBetween(0, kWalkBatch));
  std::vector<int32_t> candidates(static_cast<std::size_t>(m));
  std::vector<int32_t> counts(static_cast<std::size_t>(m));
  const auto shared = static_cast<int32_t>(in.TakeBetween(-1, longest));
  for (std::size_t j = 0; j < candidates.size(); ++j) {
    int32_t c = static_cast<int32_t>(in.TakeBetween(0, INT32_MAX));
    if (mode & 2) {
      const int32_t e = entries[static_cast<std::size_t>(in.TakeBetween(0, longest - 1))];
      const int64_t multiple = e * in.TakeBetween(0, INT32_MAX / e);
      c = static_cast<int32_t>(std::clamp<int64_t>(multiple + in.TakeBetween(-2, 2), 0, INT32_MAX));
    }
    candidates[j] = c;
    counts[j] = mode & 4 ? shared : static_cast<int32_t>(in.TakeBetween(-1, longest));
  }
  // The block holds exactly the largest count's entries.
  const int32_t reach =
      counts.empty() ? 0 : std::max(0, *std::max_element(counts.begin(), counts.end()));
  const std::unique_ptr<int32_t[]> table(new int32_t[static_cast<std::size_t>(reach)]);
  std::copy_n(entries.begin(), reach, table.get());

  bool plain[kWalkBatch];
  for (std::size_t j = 0; j < candidates.size(); ++j)
    plain[j] = TablePlain(candidates[j], table.get(), 0, counts[j], INT32_MAX);
  for (const DivideKernels* set : RunnableKernels()) {
    bool ours[kWalkBatch];
    for (std::size_t j = 0; j < candidates.size(); ++j) ours[j] = !plain[j];
    set->walk(table.get(), candidates.data(), counts.data(), m, ours);
    for (std::size_t j = 0; j < candidates.size(); ++j)
      if (ours[j] != plain[j])
        Differ("%s walks %d entries from %d for %d: %s; the remainder loop: %s", set->name,
               counts[j], entries[0], candidates[j], ours[j] ? "divisible" : "not divisible",
               plain[j] ? "divisible" : "not divisible");
    // The batch's primes packed from the answers, as the search stores them.
    std::vector<int32_t> packed(candidates);
    const int32_t primes = set->pack(packed.data(), plain, m);
    int32_t expected = 0;
    for (std::size_t j = 0; j < candidates.size(); ++j)
      if (!plain[j] &&
          (expected >= primes || packed[static_cast<std::size_t>(expected++)] != candidates[j]))
        Differ("%s packs the primes of a batch of %d out of order at %d", set->name, m, expected);
    if (primes != expected)
      Differ("%s packs %d primes of a batch of %d, not %d", set->name, primes, m, expected);
  }
  return 0;
}
