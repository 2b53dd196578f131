// The trial-division search against, in the same run, the vector-division search of the
// first release at the sizes its goals name, the same algorithm written with plain
// remainders, and every kernel set preferred to the AVX2 set against that set.
#include <cstdint>
#include <vector>

#include "bench/compare.h"
#include "bench/primes_kernel_sets.h"
#include "bench/primes_vectordiv.h"
#include "primes/findprime.h"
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

// Several repetitions each, the fastest counting: the machine may be busy with other work.
#define PRIMES_BENCH(find, name, n) \
  BENCHMARK(Search<find>)->Name(name)->Arg(n)->Repetitions(5)->Unit(benchmark::kMillisecond)

PRIMES_BENCH(vectordiv::TrialFindPrime, "trial_n10000_vs_vectordiv/baseline", 10000);
PRIMES_BENCH(FindPrime, "trial_n10000_vs_vectordiv/FindPrime", 10000);
PRIMES_BENCH(vectordiv::TrialFindPrime, "trial_n30000_vs_vectordiv/baseline", 30000);
PRIMES_BENCH(FindPrime, "trial_n30000_vs_vectordiv/FindPrime", 30000);
PRIMES_BENCH(reference::TrialFindPrime, "trial_n10000_vs_remainders/baseline", 10000);
PRIMES_BENCH(FindPrime, "trial_n10000_vs_remainders/FindPrime", 10000);

const bool kSetsCompared = CompareSetsWithAvx2("trial", 100000, 5);

}  // namespace

BENCH_COMPARE_MAIN()
