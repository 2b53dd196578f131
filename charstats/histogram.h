// The run that charfreq and pairfreq share: the dialogue of the two file names, the count of
// the whole input, read under a shared lock, and the report, made only after the input has been
// read to its end.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "common/ask.h"
#include "common/files.h"
#include "common/names.h"
#include "common/output.h"
#include "common/program.h"
#include "common/report.h"

// The whole of a program's main: count reads the input to its end into the counts and returns
// 0 or the errno of a failed read; write_report writes the report of the counts to the stream
// of that name. Returns the exit status of a run that went well.
template <typename Counts>
int RunHistogram(const char* program, int (*count)(std::FILE* input, Counts& counts),
                 void (*write_report)(std::FILE* report, const char* name, const Counts& counts)) {
  StartProgram(program);
  const std::string input_name = AskFileName("Read the file:\n", "the input file name");
  const std::string report_name = AskFileName("Output file:\n", "the output file name");

  std::FILE* input = OpenInput(input_name);
  // On the heap: pairfreq's counts take 128 KiB, far more than the stack of a program that may
  // run with a small one.
  const auto counts = std::make_unique<Counts>();
  if (const int err = count(input, *counts); err != 0) {
    errno = err;
    DieNaming("cannot read", input_name);
  }

  // Only now is the report created or emptied: the input has been read to its end, so a
  // report named like its input holds the counts of what the file held before. The input's
  // lock goes first, as the report may be the input itself; the input stays open, so that a
  // report named by its descriptor (/proc/self/fd/N) still leads to it.
  UnlockInput(input);
  const Report report = CreateReport(report_name);
  write_report(report.stream, report_name.c_str(), *counts);
  CloseReport(report, report_name);
  std::fclose(input);

  CloseOut(stdout, nullptr);
  return 0;
}
