// Whole runs of a program for the benchmarks: the built programs and their plain ports, each
// fed its answers from a file, its standard output thrown away.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// A directory of its own for the files of one benchmark run, removed with all it holds when
// the run ends.
const std::string& BenchDir();

// Writes content to the file of that name in BenchDir and returns its path.
std::string WriteBenchFile(const std::string& name, const std::string& content);

// Times one whole run of the program of that name in the build's bin directory per iteration,
// with standard input read from answers and standard output going to /dev/null. A run that
// does not end with exit status 0 stops the benchmark with an error.
void RunProgram(benchmark::State& state, const std::string& program, const std::string& answers);
