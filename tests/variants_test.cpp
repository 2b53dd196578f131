// Every variant of a program is named for an entry of one of the program's tables, or for the
// twin of one: the name is what the variant's build keeps (add_variant in CMakeLists.txt), and a
// name that no table has would leave the variant on its plain entries alone, passing every test
// as a build of an entry it never runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "charstats/tally.h"
#include "charstats/ways_emulated.h"
#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "sinetable/fixed6.h"
#include "sinetable/fixed6_emulated.h"
#include "sinetable/table.h"
#include "tests/programs.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;

template <typename Entry>
void AddNames(std::vector<std::string>& names, const std::vector<const Entry*>& entries) {
  for (const Entry* entry : entries) names.emplace_back(entry->name);
}

// The names of the entries and twins of each program's tables, from the tables themselves.
std::map<std::string, std::vector<std::string>> TableNames() {
  std::vector<std::string> kernels;
  AddNames(kernels, AllKernels());
  AddNames(kernels, EmulatedKernels());
  std::vector<std::string> pairs;
  AddNames(pairs, AllPairWays());
  for (const Twin<PairWays>& twin : PairWaysTwins()) pairs.emplace_back(twin.entry->name);
  std::vector<std::string> sines;
  AddNames(sines, AllArithmetics());
  AddNames(sines, AllRowFormatters());
  for (const Twin<RowFormatter>& twin : RowFormatterTwins()) sines.emplace_back(twin.entry->name);
  return {{"primes-cached", kernels},
          {"primes-trial", kernels},
          {"pairfreq", pairs},
          {"sinetable", sines}};
}

TEST(Variants, AreNamedForAnEntryOfTheirProgramsTables) {
  const auto tables = TableNames();
  for (const Build& build : BuildsOf({}, testing_support::Twins::kIncluded)) {
    if (build.file == build.program) continue;
    SCOPED_TRACE(build.file);
    ASSERT_TRUE(build.file.starts_with(build.program + "-"));
    const std::string kept = build.file.substr(build.program.size() + 1);
    const auto table = tables.find(build.program);
    ASSERT_NE(table, tables.end()) << build.program << " has variants, but no table is known here";
    EXPECT_NE(std::find(table->second.begin(), table->second.end(), kept), table->second.end())
        << build.file << " keeps '" << kept << "', which no table of " << build.program << " has";
  }
}

// And the converse for the tables chosen on the processor, whose every entry and twin must run
// as the program that takes it: each has a variant of each program that chooses from it. (The
// tables chosen while compiling have a variant on their plain entry; the program itself is the
// build of their other entry.)
TEST(Variants, StandForEveryEntryAndTwinOfTheTablesChosenOnTheProcessor) {
  const std::vector<std::string> programs = {"primes-cached", "primes-trial", "pairfreq"};
  const auto tables = TableNames();
  for (const std::string& program : programs) {
    std::vector<std::string> files;
    for (const Build& build : BuildsOf({program}, testing_support::Twins::kIncluded))
      files.push_back(build.file);
    for (const std::string& kept : tables.at(program))
      EXPECT_NE(std::find(files.begin(), files.end(), program + "-" + kept), files.end())
          << program << " has no variant on " << kept;
  }
}

}  // namespace
