// The million-row sine table (min 0, max 1000, step 0.001) as the program writes it, against
// three baselines in the same run: two plain ones with the arithmetic written out anew, one
// formatted print per row, and each real converted by std::to_chars into large blocks (the
// formatting the program had before its own); and the very rows of the program, written by
// the same loop through two former row formatters: the one that branched on the sign and the
// rounding, and the one that scaled each real in a 128-bit product, a call per real; the last
// also on the table of whole steps from 0 to 999999, whose large reals it handed to the plain
// twin. Then the same rows through each row formatter of the table in sinetable/fixed6.h that
// this build runs, against its plain entry. The rows go to /dev/null, so that only the computing
// and the formatting are measured. Then whole runs of sinetable against a plain port with a
// printf per row.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "bench/fixed6_branchy.h"
#include "bench/fixed6_scaled.h"
#include "bench/program.h"
#include "sinetable/fixed6.h"
#include "sinetable/table.h"

namespace {

constexpr float kMin = 0.0f;
constexpr float kMax = 1000.0f;
constexpr float kStep = 0.001f;
constexpr int kLastIndex = 999999;

struct PlainRow {
  int i;
  double x, csin, msin, error;
};

PlainRow MakeRow(int i, float x) {
  const double csin = std::sin(static_cast<double>(x));
  const long double w = x;
  const auto msin = static_cast<float>(w * w * w / -6.0L + w);
  return {i, static_cast<double>(x), csin, static_cast<double>(msin),
          static_cast<double>(static_cast<long double>(csin) - static_cast<long double>(msin))};
}

template <typename Put>
void PlainRows(Put put) {
  float x = 0;
  for (int i = 0; i <= kLastIndex; ++i) {
    x = static_cast<float>(static_cast<long double>(i) * static_cast<long double>(kStep) +
                           static_cast<long double>(kMin));
    put(MakeRow(i, x));
  }
  if (x != kMax) put(MakeRow(kLastIndex + 1, kMax));
}

void PrintfRows(std::FILE* out) {
  PlainRows([out](const PlainRow& r) {
    std::fprintf(out, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", r.i, r.x, r.csin, r.msin, r.error);
  });
}

void ToCharsRows(std::FILE* out) {
  static char block[1 << 16];
  std::size_t used = 0;
  PlainRows([&](const PlainRow& r) {
    if (sizeof block - used < 2000) {
      std::fwrite(block, 1, used, out);
      used = 0;
    }
    char* p = block + used;
    char* const end = block + sizeof block;
    p = std::to_chars(p, end, r.i).ptr;
    for (const double v : {r.x, r.csin, r.msin, r.error}) {
      *p++ = '\t';
      p = std::to_chars(p, end, v, std::chars_format::fixed, 6).ptr;
    }
    *p++ = '\n';
    used = static_cast<std::size_t>(p - block);
  });
  std::fwrite(block, 1, used, out);
}

// The two tables of a million rows from 0: the one above, and the table of whole steps that
// bench/versus times, where from x = 3722 on the series and the difference lie beyond 2^33, the
// reals that the scaled formatter handed to the plain twin.
struct Table {
  float max, step;
};
constexpr Table kMillionRows{kMax, kStep};
constexpr Table kWholeSteps{999999.0f, 1.0f};

// The row written field after field, each real by Fixed6 in a call of its own, as FormatRow
// wrote it with a formatter of one real.
template <char* (*Fixed6)(char*, double)>
char* FieldAfterFieldRow(char* p, const Row& row) {
  p = FormatInteger(p, row.i);
  *p++ = '\t';
  p = Fixed6(p, static_cast<double>(row.x));
  *p++ = '\t';
  p = Fixed6(p, row.csin);
  *p++ = '\t';
  p = Fixed6(p, static_cast<double>(row.msin));
  *p++ = '\t';
  p = Fixed6(p, row.error);
  *p++ = '\n';
  return p;
}

// WriteRows with a former row formatter: the same rows, blocks and writes.
template <char* (*Format)(char*, const Row&), const Table& T = kMillionRows>
void FormerRows(std::FILE* out) {
  static char block[1 << 16];
  std::size_t used = 0;
  const auto put = [&](const Row& row) {
    if (sizeof block - used < kMaxRowLength) {
      std::fwrite(block, 1, used, out);
      used = 0;
    }
    used = static_cast<std::size_t>(Format(block + used, row) - block);
  };
  float x = 0;
  for (int32_t i = 0; i <= kLastIndex; ++i) {
    x = RegularX(i, kMin, T.step);
    put(ComputeRow(i, x));
  }
  if (x != T.max) put(ComputeRow(kLastIndex + 1, T.max));
  std::fwrite(block, 1, used, out);
}

// The million rows through one entry of the table of row formatters, called through the table,
// as FormerRows writes them.
void FormatterRows(benchmark::State& state, const RowFormatter* formatter) {
  std::FILE* out = std::fopen("/dev/null", "w");
  static char block[1 << 16];
  for (auto _ : state) {
    std::size_t used = 0;
    const auto put = [&](const Row& row) {
      if (sizeof block - used < kMaxRowLength) {
        std::fwrite(block, 1, used, out);
        used = 0;
      }
      used = static_cast<std::size_t>(formatter->row(block + used, row.i,
                                                     static_cast<double>(row.x), row.csin,
                                                     static_cast<double>(row.msin), row.error) -
                                      block);
    };
    float x = 0;
    for (int32_t i = 0; i <= kLastIndex; ++i) {
      x = RegularX(i, kMin, kStep);
      put(ComputeRow(i, x));
    }
    if (x != kMax) put(ComputeRow(kLastIndex + 1, kMax));
    std::fwrite(block, 1, used, out);
    std::fflush(out);
  }
  std::fclose(out);
}

// One benchmark per row formatter this build runs, the plain entry the baseline of the others.
[[maybe_unused]] const bool kFormattersRegistered = [] {
  const std::vector<const RowFormatter*> formatters = UsableRowFormatters();
  for (const RowFormatter* formatter : formatters) {
    const bool plain = formatter == formatters.back();
    const std::string name =
        std::string("million_rows_vs_plain_formatter/") + (plain ? "baseline" : formatter->name);
    benchmark::RegisterBenchmark(name.c_str(), FormatterRows, formatter)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

template <const Table& T = kMillionRows>
void TableRows(std::FILE* out) {
  const LastIndex last = FindLastIndex(kMin, T.max, T.step);
  if (last.refusal || last.k != kLastIndex)
    throw std::logic_error("the table is not the million rows");
  WriteRows(out, kMin, T.max, T.step, last.k);
}

template <void (*Write)(std::FILE*)>
void Rows(benchmark::State& state) {
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    Write(out);
    std::fflush(out);
  }
  std::fclose(out);
}

template <const char* (*Program)()>
void Whole(benchmark::State& state) {
  RunProgram(state, Program(), WriteBenchFile("sinetable.answers", "0\n1000\n0.001\n"));
}

const char* Sinetable() { return "sinetable"; }
const char* PlainSinetable() { return "plain-sinetable"; }

BENCHMARK(Rows<PrintfRows>)->Name("million_rows_vs_printf/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<TableRows>)->Name("million_rows_vs_printf/WriteRows")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<ToCharsRows>)
    ->Name("million_rows_vs_to_chars/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<TableRows>)
    ->Name("million_rows_vs_to_chars/WriteRows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<FormerRows<BranchyFormatRow>>)
    ->Name("million_rows_vs_branchy/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<TableRows>)
    ->Name("million_rows_vs_branchy/WriteRows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<FormerRows<FieldAfterFieldRow<ScaledFixed6>>>)
    ->Name("million_rows_vs_scaled/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<TableRows>)->Name("million_rows_vs_scaled/WriteRows")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<FormerRows<FieldAfterFieldRow<ScaledFixed6>, kWholeSteps>>)
    ->Name("million_whole_steps_vs_scaled/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<TableRows<kWholeSteps>>)
    ->Name("million_whole_steps_vs_scaled/WriteRows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Whole<PlainSinetable>)
    ->Name("sinetable_program/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Whole<Sinetable>)
    ->Name("sinetable_program/sinetable")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCH_COMPARE_MAIN()
