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

// An entry or a twin of a table, by name.
struct Named {
  std::string name;
  bool twin;
};

template <typename Entry>
void AddEntries(std::vector<Named>& names, const std::vector<const Entry*>& entries) {
  for (const Entry* entry : entries) names.push_back({entry->name, false});
}
template <typename Entry>
void AddTwins(std::vector<Named>& names, const std::vector<Twin<Entry>>& twins) {
  for (const Twin<Entry>& twin : twins) names.push_back({twin.entry->name, true});
}

// The entries and twins of each program's tables, from the tables themselves.
std::map<std::string, std::vector<Named>> TableNames() {
  std::vector<Named> kernels;
  AddEntries(kernels, AllKernels());
  AddTwins(kernels, EmulatedTwins());
  std::vector<Named> pairs;
  AddEntries(pairs, AllPairWays());
  AddTwins(pairs, PairWaysTwins());
  std::vector<Named> sines;
  AddEntries(sines, AllArithmetics());
  AddEntries(sines, AllRowFormatters());
  AddTwins(sines, RowFormatterTwins());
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
    EXPECT_TRUE(std::any_of(table->second.begin(), table->second.end(),
                            [&](const Named& named) { return named.name == kept; }))
        << build.file << " keeps '" << kept << "', which no table of " << build.program << " has";
  }
}

// And the converse for the tables chosen on the processor, whose every entry and twin must run
// as the program that takes it: each has a variant of each program that chooses from it, which
// the tests take for a twin exactly when it is one. (The tables chosen while compiling have a
// variant on their plain entry; the program itself is the build of their other entry.)
TEST(Variants, StandForEveryEntryAndTwinOfTheTablesChosenOnTheProcessor) {
  const std::vector<std::string> programs = {"primes-cached", "primes-trial", "pairfreq"};
  const auto tables = TableNames();
  for (const std::string& program : programs) {
    const std::vector<Build> builds = BuildsOf({program}, testing_support::Twins::kIncluded);
    for (const Named& named : tables.at(program)) {
      const std::string file = program + "-" + named.name;
      const auto build = std::find_if(builds.begin(), builds.end(),
                                      [&](const Build& b) { return b.file == file; });
      ASSERT_NE(build, builds.end()) << program << " has no variant on " << named.name;
      EXPECT_EQ(build->twin, named.twin) << file;
    }
  }
}

}  // namespace
