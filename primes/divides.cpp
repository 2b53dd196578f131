// The plain remainder loops, which every processor runs and every faster set must equal, and
// the table from which the set for this processor is chosen, once.
#include "primes/kernels.h"

#ifdef SMALLTOOLS_EMULATED_SETS
#include "primes/kernels_emulated.h"
#endif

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

uint32_t FirstEightPlain(int32_t first, const int32_t* table) {
  uint32_t divisible = 0;
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 8; ++j)
      if ((first + i) % table[j] == 0) {
        divisible |= 1u << i;
        break;
      }
  return divisible;
}

namespace {

bool TablePlainFromStart(int32_t c, const int32_t* table, int32_t count, int32_t limit) {
  return TablePlain(c, table, 0, count, limit);
}

}  // namespace

const DivideKernels kPlainKernels = {"plain", AnyProcessor, RangePlain, TablePlainFromStart,
                                     FirstEightPlain};

namespace {

// Every set, best first: AVX-512's wider division and reciprocals beat AVX2's, whose
// reciprocals beat AVX's division, which beats the remainders.
constexpr const DivideKernels* kTable[] = {
#ifdef SMALLTOOLS_EMULATED_SETS
    // Only in the variants of the prime programs that the tests run on the emulated sets.
    &avx512_emulated::low::kAvx512Kernels,
    &avx512_emulated::high::kAvx512Kernels,
#endif
#if SMALLTOOLS_X86
    &kAvx512Kernels,
    &kAvx2Kernels,
    &kAvxKernels,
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
