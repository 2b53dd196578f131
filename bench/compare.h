// A main for benchmark programs that measure a piece of the system beside a baseline in the
// same run. Benchmarks are named GROUP/baseline and GROUP/VARIANT; after the usual table the
// program prints, for every group, each variant's time against the baseline's. Repetitions
// run shuffled together unless the command line says otherwise.
#pragma once

#include <benchmark/benchmark.h>

int RunAndCompare(int argc, char** argv);

#define BENCH_COMPARE_MAIN() \
  int main(int argc, char** argv) { return RunAndCompare(argc, argv); }
