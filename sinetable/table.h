// The series, the rows and the writing of the sine table, apart from the dialogue so that the
// tests and the benchmark use the very code the program runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Every value of the table is computed in extended precision, a 64-bit significand (the
// arithmetic ExtendedArithmetic of sinetable/extended.h), and rounded only where it becomes a
// table value.

// The two-term series x - x^3/6, in extended precision, rounded once to single precision.
float msin(float x);

// One row of the table, each value in the precision it is printed from.
struct Row {
  int32_t i;
  float x;
  double csin;   // the library sine of x
  float msin;    // the series for x
  double error;  // csin - msin
};

// The row of index i for the argument x.
Row ComputeRow(int32_t i, float x);

// The argument of regular row i, i * step + min, rounded once from extended precision. Every x
// is formed afresh from its index, so no rounding error builds up along the table.
float RegularX(int32_t i, float min, float step);

// The last regular index k: the floor of (max - min) / step. When the table cannot be made,
// refusal says why and k is meaningless.
struct LastIndex {
  int32_t k;
  const char* refusal;  // nullptr when k is usable
};
LastIndex FindLastIndex(float min, float max, float step);

// The longest row FormatRow writes: an index and four reals of at most 317 characters each
// ("%.6f" of the largest double), five separators.
inline constexpr std::size_t kMaxRowLength = 11 + 4 * 317 + 5;

// Writes the row as "%d\t%.6f\t%.6f\t%.6f\t%.6f\n" would, to p with room for kMaxRowLength
// characters; returns the end of what it wrote. The bytes of the room past the end may change.
char* FormatRow(char* p, const Row& row);

// Writes the regular rows 0 to k, then the closing row for max where the last regular x is not
// max; dies with a message on a failed write. k comes from FindLastIndex, which never makes it
// the largest Integer, so the index after the last regular row always fits.
void WriteRows(std::FILE* out, float min, float max, float step, int32_t k);

// The functions above that compute, in one arithmetic of sinetable/extended.h.
struct TableArithmetic {
  const char* name;
  bool (*usable)();
  float (*msin)(float x);
  Row (*compute_row)(int32_t i, float x);
  float (*regular_x)(int32_t i, float min, float step);
  LastIndex (*find_last_index)(float min, float max, float step);
  void (*write_rows)(std::FILE* out, float min, float max, float step, int32_t k);
};

// Every arithmetic this build can compute in, best first, the software one last: the first is
// the one of the functions above, chosen while compiling, and the tests hold each to the same
// tables.
std::vector<const TableArithmetic*> UsableArithmetics();

// Every arithmetic of the table, usable in this build or not, best first.
std::vector<const TableArithmetic*> AllArithmetics();

// The entry of the arithmetic of the functions above.
const TableArithmetic& ChosenArithmetic();
