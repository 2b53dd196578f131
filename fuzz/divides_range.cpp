// The range test of every kernel set this processor runs and of the emulated x86 and Advanced
// SIMD builds, and the vector and reciprocal pieces of the x86 sets (AVX, AVX2, AVX-512, native
// and emulated) on their own within what each needs, against the remainder loop: whether
// some d with lo <= d <= hi divides c. A range holds at most 65,536 divisors, so that every
// input is quick; the first byte says how the others make the case:
// - bit 0: c is a multiple of a divisor within the range, plus -2 to 2, so that hits, and
//   near misses, are common rather than rare;
// - bit 1: the range is the trial search's own, 2 to the square root of c.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "reference/primes.h"

namespace {

using reference::IntegerRoot;

constexpr int64_t kMaxWidth = 1 << 16;

void Expect(const char* kernel, bool ours, bool plain, int32_t c, int32_t lo, int32_t hi) {
  if (ours != plain)
    Differ("%s says %s d in %d..%d divides %d; the remainder loop says %s", kernel,
           ours ? "some" : "no", lo, hi, c, plain ? "some does" : "none does");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const uint8_t mode = in.Take8();
  auto c = static_cast<int32_t>(in.TakeBetween(3, INT32_MAX));
  int32_t lo = 2, hi = 0;
  if (mode & 2) {
    hi = IntegerRoot(c);
  } else {
    lo = static_cast<int32_t>(in.TakeBetween(2, c - 1));
    // An empty range, hi = lo - 1, is one too.
    hi = static_cast<int32_t>(in.TakeBetween(lo - 1, std::min<int64_t>(c - 1, lo - 1 + kMaxWidth)));
  }
  if ((mode & 1) && lo <= hi) {
    const auto d = static_cast<int32_t>(in.TakeBetween(lo, hi));
    const int64_t delta = in.TakeBetween(-2, 2);
    // A multiple above hi, so that the range stays below c, and for the trial search's range
    // at least d * d, so that d stays within it.
    int64_t lowest = hi / d + 1;
    if (mode & 2) lowest = std::max<int64_t>(lowest, d);
    const int64_t multiple =
        d * in.TakeBetween(lowest, std::max<int64_t>(lowest, (INT32_MAX - 2) / d));
    c = static_cast<int32_t>(std::clamp<int64_t>(multiple + delta, int64_t{hi} + 1, INT32_MAX));
    if (mode & 2) hi = IntegerRoot(c);
  }

  const bool plain = RangePlain(c, lo, hi);
  for (const DivideKernels* set : RunnableKernels())
    Expect(set->name, set->range(c, lo, hi), plain, c, lo, hi);
  if (c < kSingleExact)
    for (const avx512_emulated::Avx512Set* pieces : avx512_emulated::RunnableSets()) {
      const std::string name = pieces->kernels->name;
      Expect((name + " DivideRange512").c_str(), pieces->divide_range(c, lo, hi), plain, c, lo, hi);
      if (int64_t{c} <= int64_t{kReciprocal14Quotient} * lo)
        Expect((name + " ReciprocalRange512").c_str(), pieces->reciprocal_range(c, lo, hi), plain,
               c, lo, hi);
    }
#if SMALLTOOLS_X86
  if (kAvxKernels.usable()) {
    if (c < kSingleExact)
      Expect("DivideRangeSingle", DivideRangeSingle(c, lo, hi), plain, c, lo, hi);
    Expect("DivideRangeDouble", DivideRangeDouble(c, lo, hi), plain, c, lo, hi);
  }
#endif
  if (c < kSingleExact && int64_t{c} <= int64_t{kReciprocalQuotient} * lo)
    for (const avx2_emulated::Avx2Set* pieces : avx2_emulated::RunnableSets())
      Expect((std::string(pieces->kernels->name) + " ReciprocalRange").c_str(),
             pieces->reciprocal_range(c, lo, hi), plain, c, lo, hi);
  return 0;
}
