// pairfreq: asks for the name of a file to count and the name of a report, counts how often
// each ordered pair of adjacent characters occurs in the file, leaving bytes 128 to 255 out of
// the stream, and writes the number of distinct pairs to the report, then one line for each
// pair that occurs: its two characters, where they are printable, and the count.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "charstats/count.h"
#include "charstats/histogram.h"
#include "common/names.h"
#include "common/output.h"

namespace {

// The pairs in the order of their codes, the first character's and then the second's. Codes 128
// to 255 never take part in a pair, so the rows and columns that the table leaves out for them
// would write nothing.
void WriteReport(std::FILE* report, const char* name, const PairCounts& counts) {
  uint64_t distinct = 0;
  for (const auto& row : counts)
    for (const uint64_t count : row) distinct += count != 0;
  PrintOut(report, name, "%" PRIu64 "\n", distinct);

  for (int first = 0; first < 128; ++first) {
    for (int second = 0; second < 128; ++second) {
      const uint64_t count =
          counts[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)];
      if (count == 0) continue;
      // A code that is not printable leaves its field empty; codes are never written as numbers.
      const bool p1 = IsPrintableCode(first), p2 = IsPrintableCode(second);
      if (p1 && p2)
        PrintOut(report, name, "%c\t%c\t%" PRIu64 "\n", first, second, count);
      else if (p1)
        PrintOut(report, name, "%c\t\t%" PRIu64 "\n", first, count);
      else if (p2)
        PrintOut(report, name, "\t%c\t%" PRIu64 "\n", second, count);
      else
        PrintOut(report, name, "\t\t%" PRIu64 "\n", count);
    }
  }
}

}  // namespace

// The dialogue and the order of the run are those of RunHistogram; the count and the lines
// of the report are this program's own.
int main() { return RunHistogram("pairfreq", CountPairs, WriteReport); }
