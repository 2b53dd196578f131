// The prime-cache search against the same algorithm written with plain remainders, and the
// writing of its prime list file against the search itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "primes/findprime.h"
#include "primes/primelist.h"

namespace {

int32_t PlainCheck(int32_t candidate) {
  const auto limit = static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(candidate))));
  for (int32_t d = 2; d <= limit; ++d)
    if (candidate % d == 0) return 0;
  return 1;
}

int32_t PlainCheck2(int32_t candidate, const int32_t* table, int32_t known) {
  if (known <= 4) return PlainCheck(candidate);
  const auto limit = static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(candidate))));
  for (int32_t i = 0;;) {
    const int32_t p = table[i];
    if (p > limit) return 1;
    if (candidate % p == 0) return 0;
    if (++i == known) return 1;
  }
}

void PlainFind(int32_t n, int32_t* table) {
  int32_t found = 0;
  for (int32_t candidate = 2; found < n; ++candidate)
    if (PlainCheck2(candidate, table, found)) table[found++] = candidate;
}

constexpr int32_t kCount = 2000000;

template <void (*Find)(int32_t, int32_t*)>
void Search(benchmark::State& state) {
  std::vector<int32_t> table(kCount);
  for (auto _ : state) {
    Find(kCount, table.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
}

// The 2,000,000-line file, written to the temporary folder (in the page cache, as a fresh
// file usually is).
void WriteFile(benchmark::State& state) {
  std::vector<int32_t> table(kCount);
  FindPrime(kCount, table.data());
  const std::string path = "/tmp/smalltools-bench-primes.txt";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    WritePrimeList("bench", f, path.c_str(), table.data(), kCount);
    std::fclose(f);
  }
  std::remove(path.c_str());
}

BENCHMARK(Search<PlainFind>)->Name("cached_n2000000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Search<FindPrime>)->Name("cached_n2000000/FindPrime")->Unit(benchmark::kMillisecond);
// Here the search is the baseline: the write should cost less than a tenth of it.
BENCHMARK(Search<FindPrime>)->Name("file_vs_search/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFile)->Name("file_vs_search/write_2000000_lines")->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_COMPARE_MAIN()
