// The plain remainder loops, which every processor runs and every faster set must equal, and
// the one place where the set for this processor is chosen.
#include "primes/kernels.h"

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

const DivideKernels* Choose() {
#if SMALLTOOLS_X86
  if (HaveAvx512()) return &kAvx512Kernels;
  if (__builtin_cpu_supports("avx2")) return &kAvx2Kernels;
  if (__builtin_cpu_supports("avx")) return &kAvxKernels;
#elif defined(__aarch64__)
  return &kNeonKernels;
#endif
  return &kPlainKernels;
}

}  // namespace

const DivideKernels kPlainKernels = {"plain", RangePlain, TablePlainFromStart, FirstEightPlain};

#if SMALLTOOLS_X86
// The runtime's processor query behind __builtin_cpu_supports (libgcc's, which clang links as
// well, and compiler-rt's alike) reports the AVX-512 features only when XGETBV shows that the
// operating system saves the opmask registers and all of the 512-bit registers (XCR0 bits 5 to
// 7) besides the SSE and AVX state, so that no separate test of that consent is needed.
bool HaveAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}
#endif

const DivideKernels& ChosenKernels() {
  static const DivideKernels* const chosen = Choose();
  return *chosen;
}

std::vector<const DivideKernels*> UsableKernels() {
  std::vector<const DivideKernels*> usable = {&kPlainKernels};
#if SMALLTOOLS_X86
  if (__builtin_cpu_supports("avx")) usable.push_back(&kAvxKernels);
  if (__builtin_cpu_supports("avx2")) usable.push_back(&kAvx2Kernels);
  if (HaveAvx512()) usable.push_back(&kAvx512Kernels);
#elif defined(__aarch64__)
  usable.push_back(&kNeonKernels);
#endif
  return usable;
}
