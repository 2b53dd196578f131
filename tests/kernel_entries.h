// The divisibility kernel sets that the tests run, one named test each: every entry of the
// table, natively where this processor runs it, else through its emulated twins; and the
// emulated builds everywhere, since their reciprocals try the exactness arguments at their
// margin. An entry that is neither runs as untested, and its tests fail, so that a new
// entry cannot go untested in silence (tests/table_contract.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "tests/entries.h"
#include "tests/table_contract.h"

namespace kernel_entries {

enum class How { kNative, kEmulated, kUntested };

struct Entry {
  const DivideKernels* set;
  How how;
};

// The table of kernel sets as the table contract sees it, with the emulated twins.
inline table_contract::Table<DivideKernels> KernelTable() {
  table_contract::Table<DivideKernels> table = {.name = "kernel sets",
                                                .all = AllKernels(),
                                                .usable = UsableKernels(),
                                                .chosen = &ChosenKernels(),
                                                .twins = EmulatedTwins()};
  return table;
}

// Every set of the table natively where this processor runs it, and every emulated twin, which
// stands in for its set where the processor does not; a set that is neither is untested.
inline std::vector<Entry> Entries() {
  const table_contract::Table<DivideKernels> table = KernelTable();
  std::vector<Entry> entries;
  for (const DivideKernels* set : table.all) {
    const std::string how = table_contract::HowItRan(table, *set);
    if (how == "native")
      entries.push_back({set, How::kNative});
    else if (how == "untested")
      entries.push_back({set, How::kUntested});
  }
  for (const auto& twin : table.twins) entries.push_back({twin.entry, How::kEmulated});
  return entries;
}

// GoogleTest names a failing case's parameter by this.
inline void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.set->name; }

// The sets to hold to the plain one: those that run, natively or emulated.
inline std::vector<const DivideKernels*> Runnable() { return RunnableKernels(); }

// A test's name from the set's.
inline std::string SetTestName(const DivideKernels& set) {
  return testing_support::TestName(set.name);
}
inline std::string TestName(const testing::TestParamInfo<Entry>& info) {
  return SetTestName(*info.param.set);
}

// The fixture of the tests per set: each fails at once on a set that does not run here.
class PerSet : public testing::TestWithParam<Entry> {
 protected:
  void SetUp() override {
    ASSERT_NE(GetParam().how, How::kUntested)
        << GetParam().set->name
        << " is in the table but neither runs on this processor nor has an emulated twin";
  }
  const DivideKernels& Set() const { return *GetParam().set; }
};

}  // namespace kernel_entries
