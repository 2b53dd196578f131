// The one place that names processor families and asks the processor what it can run, and the
// one way every fast path is chosen.
//
// A fast path is one entry of a table of the ways to do one job: the entries come best first,
// each with its name and a test of whether this processor can run it, and the plain entry,
// which every processor runs, comes last. The program takes the first usable entry, once; the
// tests and the fuzz targets take every usable entry from the same table, so that an entry added
// to a table is tested wherever it can run.
//
// A family gets entries only where SMALLTOOLS_X86 or SMALLTOOLS_AARCH64 below says the build is
// for it; CMake asks this header the same question when it picks the files to compile, so the
// two never disagree. A build made with SMALLTOOLS_PLAIN_ONLY defined is for no family at all:
// every table then holds its plain entry alone, as on a processor family without fast paths,
// which is how the plain variants of the programs are built.
#pragma once

#include <cfloat>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

#if !defined(SMALLTOOLS_PLAIN_ONLY) && (defined(__x86_64__) || defined(__i386__))
#define SMALLTOOLS_X86 1
#else
#define SMALLTOOLS_X86 0
#endif

#if !defined(SMALLTOOLS_PLAIN_ONLY) && defined(__aarch64__)
#define SMALLTOOLS_AARCH64 1
#else
#define SMALLTOOLS_AARCH64 0
#endif

// Whether long double is the extended format of the x87 unit: radix 2, 64 significand bits and
// the x87 exponent range. It is on x86 Linux unless the compiler is told to make long double
// another format (-mlong-double-64, -mlong-double-128); the Motorola 68881 format has the same
// digits and a wider range of subnormals, so the range is checked too.
#if SMALLTOOLS_X86 && FLT_RADIX == 2 && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && \
    LDBL_MIN_EXP == -16381
#define SMALLTOOLS_X87_LONG_DOUBLE 1
#else
#define SMALLTOOLS_X87_LONG_DOUBLE 0
#endif

// Whether the compiler has 128-bit integers, unsigned __int128: gcc and clang give them on 64-bit
// targets and not on 32-bit ones such as i386. A fact of the build, like the format of long
// double, and like it false in a build for no family.
#if !defined(SMALLTOOLS_PLAIN_ONLY) && defined(__SIZEOF_INT128__)
#define SMALLTOOLS_INT128 1
#else
#define SMALLTOOLS_INT128 0
#endif

// What the processor offers, each asked once, on the first call of any of them. An extension
// counts only when the system also saves its registers on a switch of task, which is what
// makes its instructions safe to run. All are false on a family the build is not for.
bool HasAvx();     // AVX, with the 256-bit registers saved
bool HasAvx2();    // AVX2 as well
bool HasPopcnt();  // the population count instruction
bool HasAvx512();  // AVX-512 F, BW, DQ and VL, with the mask and 512-bit registers saved
bool HasNeon();    // Advanced SIMD, which every 64-bit Arm processor that Linux runs on has

// The test of a plain entry, which every processor runs.
inline bool AnyProcessor() { return true; }

// The entries of every table share one shape: a struct with the entry's name, its test
// usable() of whether this processor can run it, and what it does. A table is an array of such
// entries, or of pointers to them where each lives in the file of its processor family.
template <typename Entry>
const Entry& EntryOf(const Entry& entry) {
  return entry;
}
template <typename Entry>
const Entry& EntryOf(const Entry* entry) {
  return *entry;
}

// A variant build of a program keeps one fast entry of its tables, the one that
// SMALLTOOLS_ENTRY names, with the plain entry behind it: the tests run each such build end to
// end, so that every entry is tried as the program that takes it. Without SMALLTOOLS_ENTRY a
// build keeps every entry.
#ifdef SMALLTOOLS_ENTRY
inline constexpr std::string_view kKeptEntry = SMALLTOOLS_ENTRY;
#else
inline constexpr std::string_view kKeptEntry;  // every entry
#endif

// Whether this build keeps table[i] of a table of N entries.
template <typename Slot, std::size_t N>
bool Kept(const Slot (&table)[N], std::size_t i) {
  return kKeptEntry.empty() || i == N - 1 || EntryOf(table[i]).name == kKeptEntry;
}

// Every entry of such a table that the build keeps, best first, and every one of them that
// this processor can run.
template <typename Slot, std::size_t N>
auto AllEntries(const Slot (&table)[N]) {
  std::vector<std::remove_cvref_t<decltype(&EntryOf(table[0]))>> all;
  for (std::size_t i = 0; i < N; ++i)
    if (Kept(table, i)) all.push_back(&EntryOf(table[i]));
  return all;
}
template <typename Slot, std::size_t N>
auto UsableEntries(const Slot (&table)[N]) {
  auto usable = AllEntries(table);
  std::erase_if(usable, [](auto entry) { return !entry->usable(); });
  return usable;
}

// The first usable entry of a table: the one to take. The plain entry at the end is always
// usable.
template <typename Slot, std::size_t N>
const auto& FirstUsable(const Slot (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (Kept(table, i) && EntryOf(table[i]).usable()) return EntryOf(table[i]);
  return EntryOf(table[N - 1]);
}

// An emulated twin of an entry: a build of the entry's own code that runs on every processor, for
// the tests and the fuzz targets alone, and the name of the entry it stands in for.
template <typename Entry>
struct Twin {
  const char* of;
  const Entry* entry;
};

// What the tests and the fuzz targets hold to a table's plain entry: the entries of the table
// that this processor runs, then every twin.
template <typename Entry>
std::vector<const Entry*> WithTwins(std::vector<const Entry*> usable,
                                    const std::vector<Twin<Entry>>& twins) {
  for (const Twin<Entry>& twin : twins) usable.push_back(twin.entry);
  return usable;
}

// A table whose choice is a fact of the build, not of the processor, chosen while compiling:
// its entries are types, each with its name kName and a constant kUsable, listed best first with
// the plain one last. A build that keeps one entry passes over the others but the plain one.
template <typename... Entries>
struct EntryList {};

template <typename Entry>
constexpr bool KeptType() {
  return kKeptEntry.empty() || std::string_view(Entry::kName) == kKeptEntry;
}

template <typename List>
struct FirstUsableIn;

template <typename Plain>
struct FirstUsableIn<EntryList<Plain>> {
  static_assert(Plain::kUsable, "the last entry of a table is the plain one, usable everywhere");
  using Type = Plain;
};

template <typename Entry, typename Next, typename... Rest>
struct FirstUsableIn<EntryList<Entry, Next, Rest...>> {
  using Type = std::conditional_t<Entry::kUsable && KeptType<Entry>(), Entry,
                                  typename FirstUsableIn<EntryList<Next, Rest...>>::Type>;
};

template <typename List>
struct FirstUsableOf {
  using Type = typename FirstUsableIn<List>::Type;
};
