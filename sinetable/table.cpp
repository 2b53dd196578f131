#include "sinetable/table.h"

#include <cmath>

#include "common/output.h"
#include "sinetable/extended.h"
#include "sinetable/fixed6.h"

namespace {

char* PutReal(char* p, double value) {
  *p++ = '\t';
  return FormatFixed6(p, value);
}

}  // namespace

float msin(float x) {
  const Extended wide = Widen(x);
  const Extended cube = wide * wide * wide;
  // A division by -6, not a multiplication by -1/6: -1/6 has no exact binary form, and its
  // rounded value would add an error of its own to the series.
  return RoundToFloat(cube / Widen(int32_t{-6}) + wide);
}

Row ComputeRow(int32_t i, float x) {
  const double csin = std::sin(static_cast<double>(x));
  const float series = msin(x);
  const double error = RoundToDouble(Widen(csin) - Widen(series));
  return {i, x, csin, series, error};
}

float RegularX(int32_t i, float min, float step) {
  return RoundToFloat(Widen(i) * Widen(step) + Widen(min));
}

LastIndex FindLastIndex(float min, float max, float step) {
  // An infinite or not-a-number answer gives no table: with an infinite step every x after the
  // first would be 0 times infinity, which is not a number.
  if (step == 0) return {0, "the step must not be zero"};
  if (!std::isfinite(min)) return {0, "the minimum must be a finite number"};
  if (!std::isfinite(max)) return {0, "the maximum must be a finite number"};
  if (!std::isfinite(step)) return {0, "the step must be a finite number"};

  // With finite bounds and a finite step that is not zero the quotient is finite, at most
  // about 5e83, so only its range is left to check.
  const double quotient = RoundToDouble((Widen(max) - Widen(min)) / Widen(step));
  const double steps = std::floor(quotient);
  // The largest Integer is refused as well: neither the count k + 1 nor the index of a
  // closing row after it would fit.
  if (steps >= 2147483647.0) return {0, "the table would have too many rows"};
  if (steps < -2147483648.0) return {0, "the maximum lies too many steps behind the minimum"};
  return {static_cast<int32_t>(steps), nullptr};
}

char* FormatRow(char* p, const Row& row) {
  p = FormatInteger(p, row.i);
  p = PutReal(p, static_cast<double>(row.x));
  p = PutReal(p, row.csin);
  p = PutReal(p, static_cast<double>(row.msin));
  p = PutReal(p, row.error);
  *p++ = '\n';
  return p;
}

void WriteRows(std::FILE* out, float min, float max, float step, int32_t k) {
  OutputBlock block = StartBlock(out, nullptr);
  const auto put = [&](const Row& row) {
    PutInBlock(block, kMaxRowLength, [&](char* p) { return FormatRow(p, row); });
  };

  float x = 0;
  for (int32_t i = 0; i <= k; ++i) {
    x = RegularX(i, min, step);
    put(ComputeRow(i, x));
  }
  // Compared as floats, the values the table shows; an x that is not a number would be unequal
  // to everything, so max would still get its row.
  if (k >= 0 && x != max) put(ComputeRow(k + 1, max));
  WriteBlock(block);
}
