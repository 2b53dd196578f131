// What every table of fast paths owes the programs and the tests, checked the same way for each
// table: the program takes the first usable entry; the plain entry comes last and is usable
// everywhere; the usable entries are listed in the table's order; and every entry runs here,
// natively or through an emulated twin that carries out its code where the processor lacks its
// instructions. An entry that is neither fails, so that a new entry cannot go untested in
// silence; an entry of a table chosen while compiling that this build cannot run is no part of
// the build, as the x86 kernels are none of an Arm build. How each entry ran is said once, for
// the log (testing_support::ReportEntries), in one wording for every table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/processor.h"
#include "tests/entries.h"

namespace table_contract {

// What a table shows the tests, from its own functions.
template <typename Entry>
struct Table {
  std::string name;                  // as the log names it
  std::vector<const Entry*> all;     // every entry the build holds, best first
  std::vector<const Entry*> usable;  // those the table says this processor runs
  const Entry* chosen = nullptr;     // the one the program takes
  // Its twins (common/processor.h), which may stand in for entries that this build's table
  // does not hold (an x86 set on an Arm build): they run all the same.
  std::vector<Twin<Entry>> twins = {};
  bool chosen_while_compiling = false;  // whether usable() is a fact of the build
};

// How one entry ran: "native", "emulated", "not in this build", or "untested", which fails.
template <typename Entry>
std::string HowItRan(const Table<Entry>& table, const Entry& entry) {
  if (entry.usable()) return "native";
  const auto stands_in = [&](const Twin<Entry>& twin) {
    return std::string_view(twin.of) == entry.name;
  };
  if (std::any_of(table.twins.begin(), table.twins.end(), stands_in)) return "emulated";
  return table.chosen_while_compiling ? "not in this build" : "untested";
}

// Every entry and twin, and how it ran.
template <typename Entry>
std::vector<testing_support::EntryRun> Runs(const Table<Entry>& table) {
  std::vector<testing_support::EntryRun> runs;
  for (const Entry* entry : table.all) runs.emplace_back(entry->name, HowItRan(table, *entry));
  for (const Twin<Entry>& twin : table.twins) runs.emplace_back(twin.entry->name, "emulated");
  return runs;
}

// One case of the tests per entry: an entry of the table, or a twin, and how it runs here.
template <typename Entry>
struct Tested {
  const Entry* entry;
  std::string how;
};

// The cases of the tests per entry: every entry of the table that runs natively, every twin,
// and every entry that runs neither way, whose tests then fail (PerEntry); an entry that a twin
// stands in for, or that is no part of this build, has no case of its own.
template <typename Entry>
std::vector<Tested<Entry>> TestedEntries(const Table<Entry>& table) {
  std::vector<Tested<Entry>> tested;
  for (const Entry* entry : table.all) {
    std::string how = HowItRan(table, *entry);
    if (how == "native" || how == "untested") tested.push_back({entry, std::move(how)});
  }
  for (const Twin<Entry>& twin : table.twins) tested.push_back({twin.entry, "emulated"});
  return tested;
}

// GoogleTest shows a case by its entry's name, and names its test so.
template <typename Entry>
void PrintTo(const Tested<Entry>& tested, std::ostream* out) {
  *out << tested.entry->name;
}
template <typename Entry>
std::string TestedName(const testing::TestParamInfo<Tested<Entry>>& info) {
  return testing_support::TestName(info.param.entry->name);
}

// The fixture of the tests per entry: each fails at once on an entry that does not run here.
template <typename Entry>
class PerEntry : public testing::TestWithParam<Tested<Entry>> {
 protected:
  void SetUp() override {
    ASSERT_NE(this->GetParam().how, "untested")
        << this->GetParam().entry->name
        << " is in the table but neither runs here nor has an emulated twin";
  }
  const Entry& TestedEntry() const { return *this->GetParam().entry; }
};

template <typename Entry>
void Check(const Table<Entry>& table) {
  SCOPED_TRACE(table.name);
  ASSERT_FALSE(table.all.empty());
  const Entry& plain = *table.all.back();
  EXPECT_TRUE(plain.usable()) << plain.name << ", the last entry, is not usable";

  std::vector<const Entry*> usable;
  for (const Entry* entry : table.all)
    if (entry->usable()) usable.push_back(entry);
  EXPECT_EQ(table.usable, usable) << "the usable entries are not those of the table, in order";
  ASSERT_FALSE(usable.empty());
  EXPECT_EQ(table.chosen, usable.front())
      << "the program takes " << table.chosen->name << ", not the first usable entry";

  for (const Entry* entry : table.all)
    EXPECT_NE(HowItRan(table, *entry), "untested")
        << entry->name << " is in the table but neither runs here nor has an emulated twin";
  for (const Twin<Entry>& twin : table.twins)
    EXPECT_TRUE(twin.entry->usable()) << twin.entry->name << " does not run everywhere";
  // A mark on the entry says it has a twin; the tests hold the mark to the twins there are.
  if constexpr (requires(const Entry& e) { e.twinned; }) {
    for (const Entry* entry : table.all) {
      const auto stands_in = [&](const Twin<Entry>& twin) {
        return std::string_view(twin.of) == entry->name;
      };
      EXPECT_EQ(entry->twinned, std::any_of(table.twins.begin(), table.twins.end(), stands_in))
          << entry->name << " is marked " << (entry->twinned ? "" : "not ")
          << "twinned, against the twins there are";
    }
  }
  testing_support::ReportEntries(table.name, Runs(table));
}

}  // namespace table_contract
