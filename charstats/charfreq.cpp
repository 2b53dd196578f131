// charfreq: asks for the name of a file to count and the name of a report, counts how often
// each of the 256 byte values occurs in the file and writes one line to the report for each
// value that occurs: the code, the character where it is printable, and the count.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "charstats/count.h"
#include "charstats/histogram.h"
#include "common/names.h"
#include "common/output.h"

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

// The dialogue and the order of the run are those of RunHistogram; the count and the lines
// of the report are this program's own.
int main() { return RunHistogram("charfreq", CountBytes, WriteReport); }
