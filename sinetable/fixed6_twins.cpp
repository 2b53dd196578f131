// The list of the emulated builds of the row formatters, kept apart from the formatters' own
// files, which are compiled once more for the emulated build.
#include "sinetable/fixed6_emulated.h"

std::vector<Twin<RowFormatter>> RowFormatterTwins() {
  return {{"int128", &row_formatters_emulated::kInt128Formatter}};
}

std::vector<const RowFormatter*> RunnableRowFormatters() {
  return WithTwins(UsableRowFormatters(), RowFormatterTwins());
}
