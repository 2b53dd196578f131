// The cache search's test of eight consecutive candidates against the first eight primes, by
// residues, against the remainder loop: from the residues of the first candidate, and after a
// run of steps of eight from them, as the search takes them. The first byte says how many steps.
#include <cstdint>

#include "fuzz/fuzz.h"
#include "primes/cached.h"
#include "reference/primes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const uint8_t steps = in.Take8();
  auto first = static_cast<int32_t>(in.TakeBetween(0, INT32_MAX - 7 - 8 * 255));
  FirstEightResidues residues = ResiduesOf(first);
  for (int32_t step = 0;; ++step) {
    const uint32_t ours = DivisibleByFirstEight(residues);
    const uint32_t plain = reference::FirstEightPrimesDivide(first);
    if (ours != plain)
      Differ("the residues of %d, after %d steps, give %02x; the remainder loop %02x", first, step,
             ours, plain);
    if (step == steps) break;
    first += 8;
    residues = StepEight(residues);
  }
  return 0;
}
