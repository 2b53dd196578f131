// The "%.6f" of every row formatter of the table in sinetable/fixed6.h that this build runs,
// and of the int128 entry's emulated twin, against snprintf on every double the bytes hold: each
// eight bytes in the machine's order are one double's bits, and a shorter tail is filled up with
// zero bytes. The first 28 bytes are also one row of the table, its index and four values,
// written whole by FormatRow against snprintf of the row's template; and the first 36 are four
// doubles and an index, a row of any reals, written whole by each formatter alike.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "sinetable/fixed6.h"
#include "sinetable/fixed6_emulated.h"
#include "sinetable/table.h"

namespace {

// The entries this build runs and the emulated twin, which runs in every build.
std::vector<const RowFormatter*> Formatters() { return RunnableRowFormatters(); }

void CompareRow(const uint8_t* data, std::size_t size) {
  uint8_t bytes[28] = {};
  std::memcpy(bytes, data, std::min(size, sizeof bytes));
  Row row;
  std::memcpy(&row.i, bytes, 4);
  std::memcpy(&row.x, bytes + 4, 4);
  std::memcpy(&row.csin, bytes + 8, 8);
  std::memcpy(&row.msin, bytes + 16, 4);
  std::memcpy(&row.error, bytes + 20, 8);
  char expected[kMaxRowLength + 2];
  const int length =
      std::snprintf(expected, sizeof expected, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", row.i,
                    static_cast<double>(row.x), row.csin, static_cast<double>(row.msin), row.error);
  char text[kMaxRowLength];
  const std::string ours(text, static_cast<std::size_t>(FormatRow(text, row) - text));
  if (ours != std::string(expected, static_cast<std::size_t>(length)))
    Differ("FormatRow writes %s, snprintf %s", Shown(ours).c_str(), Shown(expected).c_str());
}

// Each row formatter on four doubles of any bits, not only the floats of x and the series: the
// first 32 bytes are the four reals, the next 4 the index.
void CompareFixed6Row(const std::vector<const RowFormatter*>& formatters, const uint8_t* data,
                      std::size_t size) {
  uint8_t bytes[36] = {};
  std::memcpy(bytes, data, std::min(size, sizeof bytes));
  double values[4];
  std::memcpy(values, bytes, 32);
  int32_t index;
  std::memcpy(&index, bytes + 32, 4);
  char expected[kMaxFixed6RowLength + 2];
  const int length = std::snprintf(expected, sizeof expected, "%d\t%.6f\t%.6f\t%.6f\t%.6f\n", index,
                                   values[0], values[1], values[2], values[3]);
  for (const RowFormatter* f : formatters) {
    // Exactly the room the formatter may use, so that the address sanitizer sees a byte more.
    char text[kMaxFixed6RowLength];
    const char* end = f->row(text, index, values[0], values[1], values[2], values[3]);
    const std::string ours(text, static_cast<std::size_t>(end - text));
    if (ours != std::string(expected, static_cast<std::size_t>(length)))
      Differ("the %s row of %a %a %a %a writes %s, snprintf %s", f->name, values[0], values[1],
             values[2], values[3], Shown(ours).c_str(), Shown(expected).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<const RowFormatter*> formatters = Formatters();
  CompareRow(data, size);
  CompareFixed6Row(formatters, data, size);
  for (std::size_t at = 0; at < size; at += 8) {
    uint64_t bits = 0;
    std::memcpy(&bits, data + at, std::min<std::size_t>(8, size - at));
    const double value = std::bit_cast<double>(bits);
    char expected[kMaxFixed6Length + 2];
    const int length = std::snprintf(expected, sizeof expected, "%.6f", value);
    for (const RowFormatter* f : formatters) {
      // Exactly the room the formatter may use, so that the address sanitizer sees a byte more.
      char text[kMaxFixed6Length];
      const char* end = f->real(text, value);
      const std::string ours(text, static_cast<std::size_t>(end - text));
      if (ours != std::string(expected, static_cast<std::size_t>(length)))
        Differ("the %s \"%%.6f\" of %a (%016llx) is %s, snprintf's %s", f->name, value,
               static_cast<unsigned long long>(bits), ours.c_str(), expected);
    }
  }
  return 0;
}
