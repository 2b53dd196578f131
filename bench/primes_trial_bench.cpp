// The trial-division search against the same algorithm written with plain remainders.
#include <cstdint>
#include <vector>

#include "bench/compare.h"
#include "primes/findprime.h"

namespace {

int32_t PlainCheck(int32_t candidate) {
  for (int32_t d = 2; d < candidate; ++d)
    if (candidate % d == 0) return 0;
  return 1;
}

void PlainFind(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate)
    if (PlainCheck(candidate)) table[found++] = candidate;
}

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

BENCHMARK(Search<PlainFind>)->Name("trial_n10000/baseline")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Search<FindPrime>)->Name("trial_n10000/FindPrime")->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_COMPARE_MAIN()
