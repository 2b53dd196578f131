// What common/processor.h says of this processor, against the compilers' own check where
// there is one, and the choice of an entry from a table of fast paths.
#include "common/processor.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

#if SMALLTOOLS_X86
// Both compilers' runtime libraries ask cpuid and xgetbv too, each in its own code: each
// answer must be theirs.
TEST(Processor, SaysWhatTheCompilersCheckSays) {
  __builtin_cpu_init();
  EXPECT_EQ(HasAvx(), __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ(HasAvx2(), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(HasPopcnt(), __builtin_cpu_supports("popcnt") != 0);
  EXPECT_EQ(HasAvx512(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512dq") &&
                             __builtin_cpu_supports("avx512vl"));
  EXPECT_FALSE(HasNeon());
}
#endif

#if SMALLTOOLS_AARCH64
TEST(Processor, HasAdvancedSimdAndNoX86Extension) {
  EXPECT_TRUE(HasNeon());
  EXPECT_FALSE(HasAvx() || HasAvx2() || HasPopcnt() || HasAvx512());
}
#endif

bool Yes() { return true; }
bool No() { return false; }

struct Entry {
  int id;
  bool (*usable)();
};

TEST(FirstUsable, TakesTheFirstUsableEntryAndListsEveryUsableOneInOrder) {
  const Entry table[] = {{1, No}, {2, Yes}, {3, No}, {4, Yes}, {5, AnyProcessor}};
  EXPECT_EQ(FirstUsable(table).id, 2);
  std::vector<int> usable;
  for (const Entry* entry : UsableEntries(table)) usable.push_back(entry->id);
  EXPECT_EQ(usable, (std::vector<int>{2, 4, 5}));

  const Entry plain_only[] = {{1, No}, {2, No}, {3, AnyProcessor}};
  EXPECT_EQ(FirstUsable(plain_only).id, 3);
  EXPECT_EQ(UsableEntries(plain_only).size(), 1u);
}

template <bool kYes>
struct Fixed {
  static constexpr bool kUsable = kYes;
};
struct Plain {
  static constexpr bool kUsable = true;
};

TEST(FirstUsableOf, TakesTheFirstUsableTypeOfAList) {
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Plain>>::Type, Plain>));
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Fixed<false>, Plain>>::Type, Plain>));
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Fixed<false>, Fixed<true>, Plain>>::Type,
                              Fixed<true>>));
}

}  // namespace
