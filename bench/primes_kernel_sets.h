// The prime searches on every kernel set that this processor prefers to the AVX2 set, each
// against the same search on the AVX2 set in the same run: the group NAME_nCOUNT_vs_avx2 holds
// the AVX2 set as its baseline and one benchmark named after each preferred set. A processor
// without AVX2 gets no such group.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "primes/findprime.h"
#include "primes/kernels.h"
#include "primes/sets.h"

inline void SearchOn(benchmark::State& state, const DivideKernels* set, int32_t n) {
  std::vector<int32_t> table(static_cast<std::size_t>(n));
  for (auto _ : state) {
    FindPrimeWith(*set, n, table.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
}

// Registers the group of the search (its name) for n primes, each benchmark with the given
// repetitions; false where there is no group.
inline bool CompareSetsWithAvx2(const char* search, int32_t n, int repetitions) {
#if SMALLTOOLS_X86
  const std::vector<const DivideKernels*> sets = UsableKernels();
  const auto avx2 = std::find(sets.begin(), sets.end(), &kAvx2Kernels);
  if (avx2 == sets.end()) return false;
  const std::string group = std::string(search) + "_n" + std::to_string(n) + "_vs_avx2/";
  const auto add = [n, repetitions](const std::string& name, const DivideKernels* set) {
    benchmark::RegisterBenchmark(name.c_str(), SearchOn, set, n)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
  };
  add(group + "baseline", &kAvx2Kernels);
  // The table lists the sets best first, so those preferred to AVX2 come before it.
  for (auto set = sets.begin(); set != avx2; ++set) add(group + (*set)->name, *set);
  return true;
#else
  (void)search, (void)n, (void)repetitions;
  return false;
#endif
}
