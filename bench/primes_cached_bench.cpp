// The prime-cache search against, in the same run, the vector-division search of the first
// release at the sizes its goals name and the same algorithm written with plain remainders, on
// the chosen set and on the plain one;
// every kernel set preferred to the AVX2 set against that set; and the writing of its prime
// list file against the search itself.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/primes_kernel_sets.h"
#include "bench/primes_vectordiv.h"
#include "primes/findprime.h"
#include "primes/kernels.h"
#include "primes/primelist.h"
#include "reference/primes.h"

namespace {

template <void (*Find)(int32_t, int32_t*)>
void Search(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> table(static_cast<std::size_t>(n));
  for (auto _ : state) {
    Find(n, table.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
}

// The search on the plain set, the scalar walk that processors without a faster set run.
void FindPrimePlain(int32_t n, int32_t* table) { FindPrimeWith(kPlainKernels, n, table); }

// The 2,000,000-line file, written to the temporary folder (in the page cache, as a fresh
// file usually is).
void WriteFile(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> table(static_cast<std::size_t>(n));
  FindPrime(n, table.data());
  const std::string path = "/tmp/smalltools-bench-primes.txt";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    WritePrimeList(f, path.c_str(), table.data(), n);
    std::fclose(f);
  }
  std::remove(path.c_str());
}

// Several repetitions each, the fastest counting: the machine may be busy with other work.
#define PRIMES_BENCH(function, name, n, repetitions) \
  BENCHMARK(function)->Name(name)->Arg(n)->Repetitions(repetitions)->Unit(benchmark::kMillisecond)

PRIMES_BENCH(Search<vectordiv::CachedFindPrime>, "cached_n2000000_vs_vectordiv/baseline", 2000000,
             5);
PRIMES_BENCH(Search<FindPrime>, "cached_n2000000_vs_vectordiv/FindPrime", 2000000, 5);
PRIMES_BENCH(Search<vectordiv::CachedFindPrime>, "cached_n10000000_vs_vectordiv/baseline", 10000000,
             3);
PRIMES_BENCH(Search<FindPrime>, "cached_n10000000_vs_vectordiv/FindPrime", 10000000, 3);
PRIMES_BENCH(Search<reference::CachedFindPrime>, "cached_n2000000_vs_remainders/baseline", 2000000,
             3);
PRIMES_BENCH(Search<FindPrime>, "cached_n2000000_vs_remainders/FindPrime", 2000000, 3);
PRIMES_BENCH(Search<reference::CachedFindPrime>, "cached_plain_n1000000_vs_remainders/baseline",
             1000000, 3);
PRIMES_BENCH(Search<FindPrimePlain>, "cached_plain_n1000000_vs_remainders/FindPrime", 1000000, 3);
// Here the search is the baseline: the write should cost less than a quarter of it.
PRIMES_BENCH(Search<FindPrime>, "file_vs_search/baseline", 2000000, 5);
PRIMES_BENCH(WriteFile, "file_vs_search/write_2000000_lines", 2000000, 5);

const bool kSetsCompared =
    CompareSetsWithAvx2("cached", 10000000, 5) && CompareSetsWithAvx2("cached", 50000000, 3);

}  // namespace

BENCH_COMPARE_MAIN()
