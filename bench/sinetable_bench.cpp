// The million-row sine table (min 0, max 1000, step 0.001) as the program writes it, against
// the same rows written with one formatted print each, both to /dev/null so that only the
// computing and the formatting are measured.
#include <cstdint>
#include <cstdio>

#include "bench/compare.h"
#include "sinetable/table.h"

namespace {

constexpr float kMin = 0.0f;
constexpr float kMax = 1000.0f;
constexpr float kStep = 0.001f;

// The same rows from the same functions, each handed to fprintf.
void PrintRows(std::FILE* out, float min, float max, float step, int32_t k) {
  const auto print = [out](const Row& row) {
    std::fprintf(out, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", row.i, static_cast<double>(row.x), row.csin,
                 static_cast<double>(row.msin), row.error);
  };
  float x = 0;
  for (int32_t i = 0; i <= k; ++i) {
    x = RegularX(i, min, step);
    print(ComputeRow(i, x));
  }
  if (k >= 0 && x != max) print(ComputeRow(k + 1, max));
}

void WriteWith(benchmark::State& state, bool printf_per_row) {
  const int32_t k = FindLastIndex(kMin, kMax, kStep).k;
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (printf_per_row) PrintRows(out, kMin, kMax, kStep, k);
    else WriteRows("sinetable_bench", out, kMin, kMax, kStep, k);
    std::fflush(out);
  }
  std::fclose(out);
}

void Baseline(benchmark::State& state) { WriteWith(state, true); }
void Blocks(benchmark::State& state) { WriteWith(state, false); }

BENCHMARK(Baseline)->Name("million_rows/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Blocks)->Name("million_rows/WriteRows")->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_COMPARE_MAIN()
