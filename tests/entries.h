// How the entries of a table of fast paths ran on this machine, said once for the test log:
// "pair ways: avx2 native, plain native" on standard output, and the same list as a property
// of the test (pair_ways), so that a reader of either sees which entries ran which way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// One entry: its name and how it ran ("native", "emulated", ...).
using EntryRun = std::pair<std::string, std::string>;

// A test's name from an entry's: GoogleTest takes letters, digits and underscores.
inline std::string TestName(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

inline void ReportEntries(const std::string& table, const std::vector<EntryRun>& entries) {
  std::string ran;
  for (const auto& [name, how] : entries) ran += (ran.empty() ? "" : ", ") + name + " " + how;
  std::cout << table << ": " << ran << "\n";
  std::string key = table;
  std::replace(key.begin(), key.end(), ' ', '_');
  testing::Test::RecordProperty(key, ran);
}

}  // namespace testing_support
