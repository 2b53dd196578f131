// The table of the row formatters (sinetable/fixed6.h) as the tests, the fuzz targets and the
// benchmarks see it. The programs take their entry while compiling, Fixed6Formatter, and never
// call through this table.
#include <vector>

#include "sinetable/fixed6.h"

namespace {

template <typename F>
bool UsableIn() {
  return F::kUsable;
}

// The functions of an entry that this build has; an entry that it cannot run has none, as its
// code is not compiled.
template <typename F>
constexpr auto RealOf() {
  if constexpr (F::kUsable)
    return &F::Real;
  else
    return static_cast<char* (*)(char*, double)>(nullptr);
}

template <typename F>
constexpr auto RowOf() {
  if constexpr (F::kUsable)
    return &F::Row;
  else
    return static_cast<char* (*)(char*, int32_t, double, double, double, double)>(nullptr);
}

template <typename... F>
constexpr RowFormatter kFormatters[] = {
    {F::kName, UsableIn<F>, RealOf<F>(), RowOf<F>(), F::kTwinned}...};

template <typename... F>
constexpr const auto& TableOf(EntryList<F...>) {
  return kFormatters<F...>;
}

}  // namespace

std::vector<const RowFormatter*> UsableRowFormatters() {
  return UsableEntries(TableOf(Fixed6Formatters{}));
}

std::vector<const RowFormatter*> AllRowFormatters() {
  return AllEntries(TableOf(Fixed6Formatters{}));
}

const RowFormatter& ChosenRowFormatter() {
  for (const RowFormatter& entry : TableOf(Fixed6Formatters{}))
    if (entry.row == &Fixed6Formatter::Row) return entry;
  return TableOf(Fixed6Formatters{})[0];  // not reached: the chosen type is in its list
}
