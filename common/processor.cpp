// The processor is asked with the instructions its makers document for the purpose, cpuid and
// xgetbv on x86, and on 64-bit Arm with the hardware capabilities that Linux hands every
// program, rather than through the compilers' own helpers: so the same code checks that the
// system saves each register state, AVX-512's mask and 512-bit registers included, whichever
// compiler and runtime library the build has, and it may run from any constructor.
#include "common/processor.h"

#include <cstdint>

#if SMALLTOOLS_X86
#include <cpuid.h>
#elif SMALLTOOLS_AARCH64
#include <sys/auxv.h>
#endif

namespace {

struct Features {
  bool avx = false;
  bool avx2 = false;
  bool popcnt = false;
  bool avx512 = false;
  bool neon = false;
};

#if SMALLTOOLS_X86

// The register states that the system saves, as bits of XCR0: the SSE and AVX registers, and
// the mask registers with both halves of the 512-bit ones.
constexpr uint64_t kSseAvxState = 0x6;
constexpr uint64_t kAvx512State = 0xe0;

uint64_t SavedStates() {
  uint32_t low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return uint64_t{high} << 32 | low;
}

Features Ask() {
  Features f;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.popcnt = (c & bit_POPCNT) != 0;
  // XCR0 may be read only where the system has turned xsave on (OSXSAVE).
  if ((c & bit_OSXSAVE) == 0) return f;
  const uint64_t saved = SavedStates();
  f.avx = (c & bit_AVX) != 0 && (saved & kSseAvxState) == kSseAvxState;
  if (!f.avx || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
  f.avx2 = (b & bit_AVX2) != 0;
  constexpr unsigned kAvx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512DQ | bit_AVX512VL;
  f.avx512 = (b & kAvx512) == kAvx512 && (saved & kAvx512State) == kAvx512State;
  return f;
}

#elif SMALLTOOLS_AARCH64

Features Ask() {
  Features f;
  f.neon = (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
  return f;
}

#else

Features Ask() { return {}; }

#endif

const Features& ThisProcessor() {
  static const Features features = Ask();
  return features;
}

}  // namespace

bool HasAvx() { return ThisProcessor().avx; }
bool HasAvx2() { return ThisProcessor().avx2; }
bool HasPopcnt() { return ThisProcessor().popcnt; }
bool HasAvx512() { return ThisProcessor().avx512; }
bool HasNeon() { return ThisProcessor().neon; }
