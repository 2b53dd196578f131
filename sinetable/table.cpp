#include "sinetable/table.h"

#include <cmath>

#include "common/output.h"
#include "sinetable/extended.h"
#include "sinetable/fixed6.h"

static_assert(kMaxRowLength == kMaxFixed6RowLength);

char* FormatRow(char* p, const Row& row) {
  return FormatFixed6Row(p, row.i, static_cast<double>(row.x), row.csin,
                         static_cast<double>(row.msin), row.error);
}

namespace {

// The functions of the table in the arithmetic A, one entry of ExtendedArithmetics.
template <typename A>
float MsinIn(float x) {
  const typename A::Type wide = A::Widen(x);
  const typename A::Type cube = wide * wide * wide;
  // A division by -6, not a multiplication by -1/6: -1/6 has no exact binary form, and its
  // rounded value would add an error of its own to the series.
  return A::RoundToFloat(cube / A::Widen(int32_t{-6}) + wide);
}

template <typename A>
Row ComputeRowIn(int32_t i, float x) {
  const double csin = std::sin(static_cast<double>(x));
  const float series = MsinIn<A>(x);
  const double error = A::RoundToDouble(A::Widen(csin) - A::Widen(series));
  return {i, x, csin, series, error};
}

template <typename A>
float RegularXIn(int32_t i, float min, float step) {
  return A::RoundToFloat(A::Widen(i) * A::Widen(step) + A::Widen(min));
}

template <typename A>
LastIndex FindLastIndexIn(float min, float max, float step) {
  // A bound that is infinite or not a number, or a step that is not a number, gives a quotient
  // that is infinite or not a number, which counts no rows. An infinite step between finite
  // bounds gives a quotient of zero: one regular row, whose x is 0 times infinity plus min, not a
  // number, and the closing row for max, which no x that is not a number equals.
  if (step == 0) return {0, "the step must not be zero"};
  if (!std::isfinite(min)) return {0, "the minimum must be a finite number"};
  if (!std::isfinite(max)) return {0, "the maximum must be a finite number"};
  if (std::isnan(step)) return {0, "the step must be a number"};

  // With finite bounds and a step that is not zero the quotient is finite, at most about 5e83,
  // so only its range is left to check.
  const double quotient = A::RoundToDouble((A::Widen(max) - A::Widen(min)) / A::Widen(step));
  const double steps = std::floor(quotient);
  // The largest Integer is refused as well: neither the count k + 1 nor the index of a
  // closing row after it would fit.
  if (steps >= 2147483647.0) return {0, "the table would have too many rows"};
  if (steps < -2147483648.0) return {0, "the maximum lies too many steps behind the minimum"};
  return {static_cast<int32_t>(steps), nullptr};
}

template <typename A>
void WriteRowsIn(std::FILE* out, float min, float max, float step, int32_t k) {
  OutputBlock block = StartBlock(out, nullptr);
  const auto put = [&](const Row& row) {
    PutInBlock(block, kMaxRowLength, [&](char* p) { return FormatRow(p, row); });
  };

  float x = 0;
  for (int32_t i = 0; i <= k; ++i) {
    x = RegularXIn<A>(i, min, step);
    put(ComputeRowIn<A>(i, x));
  }
  // Compared as floats, the values the table shows; an x that is not a number would be unequal
  // to everything, so max would still get its row.
  if (k >= 0 && x != max) put(ComputeRowIn<A>(k + 1, max));
  WriteBlock(block);
}

template <typename A>
bool UsableIn() {
  return A::kUsable;
}

// The table of arithmetics, in the shape of every table of entries (common/processor.h).
template <typename... A>
constexpr TableArithmetic kArithmetics[] = {{A::kName, UsableIn<A>, MsinIn<A>, ComputeRowIn<A>,
                                             RegularXIn<A>, FindLastIndexIn<A>, WriteRowsIn<A>}...};

template <typename... A>
constexpr const auto& TableOf(EntryList<A...>) {
  return kArithmetics<A...>;
}

}  // namespace

float msin(float x) { return MsinIn<ExtendedArithmetic>(x); }

Row ComputeRow(int32_t i, float x) { return ComputeRowIn<ExtendedArithmetic>(i, x); }

float RegularX(int32_t i, float min, float step) {
  return RegularXIn<ExtendedArithmetic>(i, min, step);
}

LastIndex FindLastIndex(float min, float max, float step) {
  return FindLastIndexIn<ExtendedArithmetic>(min, max, step);
}

void WriteRows(std::FILE* out, float min, float max, float step, int32_t k) {
  WriteRowsIn<ExtendedArithmetic>(out, min, max, step, k);
}

std::vector<const TableArithmetic*> UsableArithmetics() {
  return UsableEntries(TableOf(ExtendedArithmetics{}));
}

std::vector<const TableArithmetic*> AllArithmetics() {
  return AllEntries(TableOf(ExtendedArithmetics{}));
}

const TableArithmetic& ChosenArithmetic() {
  for (const TableArithmetic& entry : TableOf(ExtendedArithmetics{}))
    if (entry.write_rows == WriteRowsIn<ExtendedArithmetic>) return entry;
  return TableOf(ExtendedArithmetics{})[0];  // not reached: the chosen type is in its list
}
