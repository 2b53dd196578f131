// The plain remainder loops, which every processor runs and every set must equal, the plain
// set's cache walk by inverses, and the table from which the set for this processor is chosen,
// once.
#include "primes/kernels.h"
#include "primes/plain_lanes.h"

#include "primes/sets.h"

bool RangePlain(int32_t c, int32_t lo, int32_t hi) {
  for (int32_t d = lo; d <= hi; ++d)
    if (c % d == 0) return true;
  return false;
}

bool TablePlain(int32_t c, const int32_t* table, int32_t from, int32_t count, int32_t limit) {
  for (int32_t i = from; i < count; ++i) {
    if (table[i] > limit) return false;
    if (c % table[i] == 0) return true;
  }
  return false;
}

#define PRIMES_LANES_TARGET
#include "primes/walk.h"

namespace {

// Four lanes, in rounds of four groups.
using PlainSetLanes = PlainLanes<4, 4>;

void WalkPlain(const int32_t* table, const int32_t* candidates, const int32_t* counts, int32_t m,
               bool* divisible) {
  WalkByInverses<PlainSetLanes>(table, candidates, counts, m, divisible);
}

}  // namespace

int32_t PackPlain(int32_t* candidates, const bool* divisible, int32_t m) {
  int32_t primes = 0;
  for (int32_t j = 0; j < m; ++j) {
    candidates[primes] = candidates[j];
    primes += !divisible[j];
  }
  return primes;
}

const DivideKernels kPlainKernels = {"plain",   AnyProcessor, RangePlain,
                                     WalkPlain, PackPlain,    false};

namespace {

// Every set, best first: AVX-512's wider division and reciprocals beat AVX2's, whose
// reciprocals beat AVX's division, which beats the remainders.
constexpr const DivideKernels* kTable[] = {
#ifdef SMALLTOOLS_EMULATED_SETS
// Only in the variants of the prime programs that the tests run on the emulated twins.
#define SMALLTOOLS_TWIN(of, entry) &entry,
#include "primes/twins.inc"
#undef SMALLTOOLS_TWIN
#endif
#if SMALLTOOLS_X86
    &kAvx512Kernels, &kAvx2Kernels, &kAvxKernels,
#endif
#if SMALLTOOLS_AARCH64
    &kNeonKernels,
#endif
    &kPlainKernels,
};

// Out of line, so that the calls through the chosen set below keep to the few instructions that
// check it was chosen: inlined there, the loop of the choice would cost each call registers.
[[gnu::noinline]] const DivideKernels* Choose() { return &FirstUsable(kTable); }

}  // namespace

const DivideKernels& ChosenKernels() {
  static const DivideKernels* const chosen = Choose();
  return *chosen;
}

std::vector<const DivideKernels*> UsableKernels() { return UsableEntries(kTable); }

std::vector<const DivideKernels*> AllKernels() { return AllEntries(kTable); }
