// The batch test of the first eight candidates of every kernel set this processor runs and of
// the emulated AVX-512 builds, the remainder test of one candidate against eight entries that the
// AVX2 walk uses, and the three group tests of the AVX-512 walk, native and emulated, against
// sixteen (those eight and eight more), each with the
// entries brought within what it needs, against the remainder loop. The first byte says how
// the others make the cases: with bit 0 a candidate of the batch, and with bit 1 the candidate
// of each group test, is a multiple of one of the entries, plus -2 to 2, so that hits, and
// near misses, are common rather than rare.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz.h"
#include "primes/kernels.h"
#include "primes/kernels_emulated.h"
#include "reference/primes.h"

namespace {

// A multiple of e, plus -2 to 2, from lo to hi.
int32_t NearMultiple(Bytes& in, int32_t e, int32_t lo, int32_t hi) {
  const int64_t multiple = e * in.TakeBetween(0, hi / e);
  return static_cast<int32_t>(std::clamp<int64_t>(multiple + in.TakeBetween(-2, 2), lo, hi));
}

std::string Entries(const int32_t* entries) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += (i ? " " : "") + std::to_string(entries[i]);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const uint8_t mode = in.Take8();
  int32_t entries[8];
  for (int32_t& e : entries) e = static_cast<int32_t>(in.TakeBetween(2, INT32_MAX));
  auto first = static_cast<int32_t>(in.TakeBetween(0, INT32_MAX - 7));
  if (mode & 1) {
    const int32_t e = entries[in.TakeBetween(0, 7)];
    first =
        std::max(0, NearMultiple(in, e, 0, INT32_MAX) - static_cast<int32_t>(in.TakeBetween(0, 7)));
    first = std::min(first, INT32_MAX - 7);
  }
  const uint32_t plain = FirstEightPlain(first, entries);
  std::vector<const DivideKernels*> sets = UsableKernels();
  for (const DivideKernels* set : avx512_emulated::Kernels()) sets.push_back(set);
  for (const DivideKernels* set : sets) {
    const uint32_t ours = set->first_eight(first, entries);
    if (ours != plain)
      Differ("%s tries %d to %d against %s: %02x; the remainder loop %02x", set->name, first,
             first + 7, Entries(entries).c_str(), ours, plain);
  }

  // The same entries, brought within 2 to kRemainderEntry.
  int32_t group[8];
  for (int i = 0; i < 8; ++i) group[i] = 2 + (entries[i] - 2) % (kRemainderEntry - 1);
  auto c = static_cast<int32_t>(in.TakeBetween(0, INT32_MAX));
  if (mode & 2) c = NearMultiple(in, group[in.TakeBetween(0, 7)], 0, INT32_MAX);
#if SMALLTOOLS_X86
  if (std::find(sets.begin(), sets.end(), &kAvx2Kernels) != sets.end()) {
    const uint32_t hits = reference::DividingEntries(c, group);
    const uint32_t ours = RemainderGroupHits(c, group);
    if (ours != hits)
      Differ("RemainderGroupHits of %d against %s: %02x; the remainder loop %02x", c,
             Entries(group).c_str(), ours, hits);
  }

#endif

  // The AVX-512 group tests, native where this processor has AVX-512, and emulated.
  int32_t sixteen[16];
  std::copy(entries, entries + 8, sixteen);
  for (int i = 8; i < 16; ++i) sixteen[i] = static_cast<int32_t>(in.TakeBetween(2, INT32_MAX));
  using Hits = uint32_t (*avx512_emulated::Avx512Set::*)(int32_t c, const int32_t* entries);
  const struct {
    const char* name;
    Hits hits;
    int32_t from;  // the smallest entry the test takes
  } tests[] = {
      {"RemainderGroupHits512", &avx512_emulated::Avx512Set::remainder_hits, 2},
      {"NearestGroupHits512", &avx512_emulated::Avx512Set::nearest_hits, kNearestEntry},
      {"ReciprocalGroupHits512", &avx512_emulated::Avx512Set::reciprocal_hits, kReciprocalEntry}};
  const std::vector<const avx512_emulated::Avx512Set*> piece_sets = avx512_emulated::RunnableSets();
  for (const auto& test : tests) {
    int32_t wide[16];
    for (int i = 0; i < 16; ++i)
      wide[i] = test.from + (sixteen[i] - 2) % (kRemainderEntry - test.from + 1);
    int32_t candidate = c;
    if (mode & 2) candidate = NearMultiple(in, wide[in.TakeBetween(0, 15)], 0, INT32_MAX);
    const uint32_t expected = reference::DividingEntries(candidate, wide) |
                              reference::DividingEntries(candidate, wide + 8) << 8;
    for (const avx512_emulated::Avx512Set* pieces : piece_sets) {
      const uint32_t found = (pieces->*test.hits)(candidate, wide);
      if (found != expected)
        Differ("%s %s of %d against %s %s: %04x; the remainder loop %04x", pieces->kernels->name,
               test.name, candidate, Entries(wide).c_str(), Entries(wide + 8).c_str(), found,
               expected);
    }
  }
  return 0;
}
