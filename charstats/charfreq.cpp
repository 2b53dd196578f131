// charfreq: asks for the name of a file to count and the name of a report, counts how often
// each of the 256 byte values occurs in the file and writes one line to the report for each
// value that occurs: the code, the character where it is printable, and the count.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "charstats/count.h"
#include "common/names.h"
#include "common/output.h"
#include "common/program.h"

namespace {

void WriteReport(std::FILE* report, const char* name, const ByteCounts& counts) {
  for (int code = 0; code < 256; ++code) {
    const uint64_t count = counts[static_cast<std::size_t>(code)];
    if (count == 0) continue;
    if (IsPrintableCode(code))
      PrintOut(report, name, "%d\t%c\t%" PRIu64 "\n", code, code, count);
    else
      PrintOut(report, name, "%d\t\t%" PRIu64 "\n", code, count);
  }
}

}  // namespace

int main() {
  StartProgram("charfreq");
  const std::string input_name = AskFileName("Read the file:", "the input file name");
  const std::string report_name = AskFileName("Output file:", "the output file name");

  std::FILE* input = OpenOrDie(input_name, "r");
  ByteCounts counts;
  if (const int err = CountBytes(input, counts); err != 0) {
    // Without memory for the count the input was not at fault.
    errno = err;
    DieNaming(err == ENOMEM ? "cannot count" : "cannot read", input_name);
  }

  // Only now is the report created or emptied: the input has been read to its end, so a
  // report named like its input holds the counts of what the file held before.
  std::FILE* report = OpenOrDie(report_name, "w");
  WriteReport(report, report_name.c_str(), counts);
  CloseOut(report, report_name.c_str());
  std::fclose(input);

  CloseOut(stdout, nullptr);
  return 0;
}
