// What common/processor.h says of this processor, against the compilers' own check where
// there is one, and the choice of an entry from a table of fast paths.
#include "common/processor.h"

#include <gtest/gtest.h>

#include <string>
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
  const char* name;
  bool (*usable)();
};

std::vector<std::string> Names(const std::vector<const Entry*>& entries) {
  std::vector<std::string> names;
  for (const Entry* entry : entries) names.push_back(entry->name);
  return names;
}

using Names_ = std::vector<std::string>;

// Tables of entries and tables of pointers to entries, as the tables that keep each entry in
// the file of its processor family are, choose alike. A build made with SMALLTOOLS_ENTRY
// (processor_kept_test) keeps the named entry and the plain one alone.
const Entry kTable[] = {
    {"one", No}, {"two", Yes}, {"three", No}, {"four", Yes}, {"plain", AnyProcessor}};
const Entry* const kPointers[] = {&kTable[0], &kTable[1], &kTable[2], &kTable[3], &kTable[4]};

#ifdef SMALLTOOLS_ENTRY
// Built with SMALLTOOLS_ENTRY="four", as a variant of a program is: the table keeps the named
// entry and the plain one alone, and a usable entry before it is passed over.
TEST(FirstUsable, TakesTheEntryThatTheBuildKeeps) {
  EXPECT_STREQ(FirstUsable(kTable).name, "four");
  EXPECT_EQ(&FirstUsable(kPointers), &kTable[3]);
  EXPECT_EQ(Names(AllEntries(kTable)), (Names_{"four", "plain"}));
  EXPECT_EQ(Names(UsableEntries(kPointers)), (Names_{"four", "plain"}));
  const Entry unusable[] = {{"four", No}, {"plain", AnyProcessor}};
  EXPECT_STREQ(FirstUsable(unusable).name, "plain");
  EXPECT_EQ(Names(AllEntries(unusable)), (Names_{"four", "plain"}));
}
#else
// Tables of entries and tables of pointers to entries, as the tables that keep each entry in
// the file of its processor family are, choose alike.
TEST(FirstUsable, TakesTheFirstUsableEntryAndListsEveryUsableOneInOrder) {
  EXPECT_STREQ(FirstUsable(kTable).name, "two");
  EXPECT_EQ(&FirstUsable(kPointers), &kTable[1]);
  EXPECT_EQ(Names(UsableEntries(kTable)), (Names_{"two", "four", "plain"}));
  EXPECT_EQ(Names(UsableEntries(kPointers)), (Names_{"two", "four", "plain"}));
  EXPECT_EQ(Names(AllEntries(kPointers)), (Names_{"one", "two", "three", "four", "plain"}));

  const Entry plain_only[] = {{"one", No}, {"two", No}, {"plain", AnyProcessor}};
  EXPECT_STREQ(FirstUsable(plain_only).name, "plain");
  EXPECT_EQ(Names(UsableEntries(plain_only)), Names_{"plain"});
}
#endif

template <bool kYes>
struct Fixed {
  static constexpr const char* kName = "fixed";
  static constexpr bool kUsable = kYes;
};
struct Four {
  static constexpr const char* kName = "four";
  static constexpr bool kUsable = true;
};
struct Plain {  // the last entry, which every build keeps, whatever its name
  static constexpr bool kUsable = true;
};

#ifdef SMALLTOOLS_ENTRY
// Built with SMALLTOOLS_ENTRY="four": a list keeps the named type and the plain one alone, and a
// usable type before it is passed over.
TEST(FirstUsableOf, TakesTheTypeThatTheBuildKeeps) {
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Fixed<true>, Four, Plain>>::Type, Four>));
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Four, Plain>>::Type, Four>));
}
#else
TEST(FirstUsableOf, TakesTheFirstUsableTypeOfAList) {
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Plain>>::Type, Plain>));
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Fixed<false>, Plain>>::Type, Plain>));
  EXPECT_TRUE((std::is_same_v<FirstUsableOf<EntryList<Fixed<false>, Fixed<true>, Plain>>::Type,
                              Fixed<true>>));
  EXPECT_TRUE(
      (std::is_same_v<FirstUsableOf<EntryList<Fixed<true>, Four, Plain>>::Type, Fixed<true>>));
}
#endif

}  // namespace
