// Reals in fixed notation with six decimals, the way "%.6f" writes a double, and Integers the
// way "%d" writes them: the fields of the sine table's rows, one at a time or a whole row.
//
// The formatters are a table of entries in the shape of common/processor.h, chosen while
// compiling since what decides is a fact of the build: the fast one by 128-bit integer
// arithmetic, "int128", where the compiler has 128-bit integers, and the plain one,
// std::to_chars, everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/processor.h"

// The longest text "%.6f" gives for a double: a sign, 309 digits, the point and six decimals.
inline constexpr std::size_t kMaxFixed6Length = 317;

// The room FormatInteger needs: one character more than its longest text, "-2147483648".
inline constexpr std::size_t kIntegerRoom = 12;

// Write value as "%d" writes it, to p with room for kIntegerRoom characters, and return the end
// of the text; the bytes of the room past it may change. Both entries write their rows' index
// with it.
char* FormatInteger(char* p, int32_t value);

// The longest row a formatter writes: an Integer, four of the longest reals, five separators.
inline constexpr std::size_t kMaxFixed6RowLength = (kIntegerRoom - 1) + 4 * kMaxFixed6Length + 5;

// Each entry has two functions. The one of a real writes value as "%.6f" writes it, to p with
// room for kMaxFixed6Length characters, and returns the end of the text. The one of a row writes
// "%d\t%.6f\t%.6f\t%.6f\t%.6f\n" of index and the four reals, to p with room for
// kMaxFixed6RowLength characters, and returns the end of the text: what FormatInteger and the
// real's function write field after field. The bytes of the room past the end may change. The
// reals of a row come by value, in registers: read back from memory just written, they would
// wait for the stores.

// The plain entry: std::to_chars, which the fast one hands what it cannot do to.
char* FormatFixed6Plain(char* p, double value);
char* FormatFixed6PlainRow(char* p, int32_t index, double first, double second, double third,
                           double fourth);

// The fast entry, defined where the build has 128-bit integers: the magnitudes below 2^33
// inline, each of the four in a row; FormatFixed6Wide, which it hands the others to, writes
// those up to 2^64 and hands inf, nan and the rest on to FormatFixed6Plain.
char* FormatFixed6Int128(char* p, double value);
char* FormatFixed6Int128Row(char* p, int32_t index, double first, double second, double third,
                            double fourth);
char* FormatFixed6Wide(char* p, double value);

struct Int128Fixed6 {
  static constexpr const char* kName = "int128";
  static constexpr bool kUsable = SMALLTOOLS_INT128;
  static constexpr bool kTwinned = true;  // sinetable/fixed6_emulated.h
  static char* Real(char* p, double value) { return FormatFixed6Int128(p, value); }
  static char* Row(char* p, int32_t index, double first, double second, double third,
                   double fourth) {
    return FormatFixed6Int128Row(p, index, first, second, third, fourth);
  }
};

struct PlainFixed6 {
  static constexpr const char* kName = "plain";
  static constexpr bool kUsable = true;
  static constexpr bool kTwinned = false;
  static char* Real(char* p, double value) { return FormatFixed6Plain(p, value); }
  static char* Row(char* p, int32_t index, double first, double second, double third,
                   double fourth) {
    return FormatFixed6PlainRow(p, index, first, second, third, fourth);
  }
};

using Fixed6Formatters = EntryList<Int128Fixed6, PlainFixed6>;

// The formatter of the programs: the first of them that this build can run.
using Fixed6Formatter = FirstUsableOf<Fixed6Formatters>::Type;

// "%.6f" of one real and a whole row by the formatter of the programs, each a direct call of the
// entry's function.
inline char* FormatFixed6(char* p, double value) { return Fixed6Formatter::Real(p, value); }
inline char* FormatFixed6Row(char* p, int32_t index, double first, double second, double third,
                             double fourth) {
  return Fixed6Formatter::Row(p, index, first, second, third, fourth);
}

// The table's entries as the tests, the fuzz targets and the benchmarks see them.
struct RowFormatter {
  const char* name;
  bool (*usable)();
  char* (*real)(char* p, double value);  // nullptr where the build has no such entry
  char* (*row)(char* p, int32_t index, double first, double second, double third,
               double fourth);  // nullptr where the build has no such entry
  // Whether the tests have an emulated twin of this entry (sinetable/fixed6_emulated.h), which
  // runs its code where the build cannot.
  bool twinned;
};

// Every formatter this build can run, best first, the plain one last: the first is the one of
// FormatFixed6 and FormatFixed6Row.
std::vector<const RowFormatter*> UsableRowFormatters();

// Every formatter of the table that this build keeps, usable in it or not, best first.
std::vector<const RowFormatter*> AllRowFormatters();

// The entry of FormatFixed6 and FormatFixed6Row.
const RowFormatter& ChosenRowFormatter();
