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

using Entry = table_contract::Tested<DivideKernels>;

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
inline std::vector<Entry> Entries() { return table_contract::TestedEntries(KernelTable()); }

// A test's name from the set's.
inline std::string SetTestName(const DivideKernels& set) {
  return testing_support::TestName(set.name);
}
inline std::string TestName(const testing::TestParamInfo<Entry>& info) {
  return table_contract::TestedName(info);
}

// The fixture of the tests per set: each fails at once on a set that does not run here.
class PerSet : public table_contract::PerEntry<DivideKernels> {
 protected:
  const DivideKernels& Set() const { return TestedEntry(); }
};

}  // namespace kernel_entries
