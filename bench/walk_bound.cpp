// How near the cache search's walk comes to what the machine allows. First, in every vector
// width that this processor has, the throughput of the walk's test: the 32-bit multiplication
// alone, the comparison alone, the pair, and the pair in the walk's mix (the pairs of a round a
// candidate, as many as the set's walk takes, their hits joined and tested), in operations per
// nanosecond and per cycle of a clock estimated from a chain of dependent adds. Then, for each
// count of primes, the search is run once with a walk that records every batch and forwards it, and
// the batches are replayed through the walk of every set this processor runs, timed alone, beside
// the pairs that walk makes on them: the walk's pairs per nanosecond against the bounds of its
// width, and the walk's share of the search.
//
// walk_bound [COUNT...]: the counts of primes, 10000000 and 50000000 unless given. Pin it to one
// core (taskset -c N): the figures of a core that another program shares mean nothing.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/walk_bound.h"
#include "common/processor.h"
#include "primes/cached.h"
#include "primes/findprime.h"
#include "primes/kernels.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The operations per second of run(rounds), which returns the operations it did: the rounds
// are doubled until one run takes 20 ms, and the fastest of five such runs counts, since the
// machine may be busy with other work.
template <typename Run>
double Rate(Run run) {
  uint64_t rounds = 256;
  for (;;) {
    const double start = Now();
    run(rounds);
    if (Now() - start >= 0.02) break;
    rounds *= 2;
  }
  double best = 0;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const double start = Now();
    const uint64_t ops = run(rounds);
    best = std::max(best, static_cast<double>(ops) / (Now() - start));
  }
  return best;
}

// A chain of dependent 32-bit adds, 64 a round: each waits for the one before, one a cycle on
// every processor this runs on, so their rate is an estimate of the clock.
uint64_t AddChain(uint64_t rounds) {
  uint32_t x = 0;
  uint32_t one = 1;
  __asm__ volatile("" : "+r"(one));
  for (uint64_t r = 0; r < rounds; ++r) {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile(".rept 64\n\taddl %1, %0\n\t.endr" : "+r"(x) : "r"(one));
#elif defined(__aarch64__)
    __asm__ volatile(".rept 64\n\tadd %w0, %w0, %w1\n\t.endr" : "+r"(x) : "r"(one));
#else
    for (int i = 0; i < 64; ++i) {
      x += one;
      __asm__ volatile("" : "+r"(x));
    }
#endif
  }
  __asm__ volatile("" : : "r"(x));
  return rounds * 64;
}

// The first line of /proc/cpuinfo that names the field, without the name, or "unknown".
std::string CpuField(const std::string& field) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name == field) return line.substr(std::min(line.size(), colon + 2));
  }
  return "unknown";
}

// What the bound of one width measured, in operations per nanosecond.
struct Bound {
  const BoundWidth* width;
  double multiply, compare, pair, mix;
};

// The first odd primes from 23 on, the entries that the walk starts from.
std::vector<int32_t> OddPrimesFrom23(int32_t count) {
  std::vector<int32_t> primes;
  for (int32_t c = 23; static_cast<int32_t>(primes.size()) < count; c += 2) {
    bool prime = true;
    for (int32_t d = 3; d * d <= c; d += 2)
      if (c % d == 0) prime = false;
    if (prime) primes.push_back(c);
  }
  return primes;
}

Bound MeasureBound(const BoundWidth& w, double ghz) {
  const int32_t group = w.groups * w.lanes;
  const std::vector<int32_t> entries = OddPrimesFrom23(group);
  std::vector<uint32_t> inverses, limits;
  for (int32_t d : entries) {
    inverses.push_back(InverseOf(static_cast<uint32_t>(d)));
    limits.push_back(LimitOf(static_cast<uint32_t>(d)));
  }
  // A batch of odd candidates near 10^9, as the search at 50,000,000 primes walks.
  std::vector<int32_t> candidates;
  uint64_t expected = 0;
  for (int32_t j = 0; j < kWalkBatch; ++j) {
    candidates.push_back(999999001 + 2 * j);
    expected += FirstDivisor(inverses.data(), limits.data(), candidates.back(), group) < group;
  }
  uint64_t hits = 0;
  Bound b = {&w, Rate(w.multiply_alone) * 1e-9, Rate(w.compare_alone) * 1e-9, Rate(w.pair) * 1e-9,
             0};
  b.mix = Rate([&](uint64_t rounds) {
            return w.walk_mix(rounds, inverses.data(), limits.data(), candidates.data(), kWalkBatch,
                              &hits);
          }) *
          1e-9;
  std::printf("== the walk's test in %s, %d lanes, the %s set's width\n", w.name, w.lanes, w.set);
  const auto row = [ghz](const char* what, double per_ns) {
    std::printf("   %-52s %7.3f per ns %7.3f per cycle\n", what, per_ns, per_ns / ghz);
  };
  const std::string multiply = std::string("(a) multiply alone, ") + w.multiply;
  const std::string compare = std::string("(b) compare alone, ") + w.compare;
  row(multiply.c_str(), b.multiply);
  row(compare.c_str(), b.compare);
  row("(c) pair: multiply, then compare the product", b.pair);
  const std::string mix =
      "(d) pairs in the walk's mix (" + std::to_string(w.groups) + " joined and tested)";
  row(mix.c_str(), b.mix);
  std::printf(
      "   (%d independent chains in (a) to (c); in (d) %d candidates of which %llu have a "
      "divisor among %d entries, %s)\n",
      12, kWalkBatch, static_cast<unsigned long long>(hits), group,
      hits == expected ? "as the scalar test says" : "WRONG: the scalar test says otherwise");
  return b;
}

// One set's share of the recorded batches.
struct SetReplay {
  const DivideKernels* set;
  const Bound* bound;  // of its width, where one was measured
  int32_t lanes;
  int32_t groups;
  double replayed = 0;  // seconds of its walk on the batches, timed alone
  double in_place = 0;  // seconds of its walk within the search
  int64_t pairs = 0;    // by the model, in its lanes
  bool answers_agree = true;
};

// The batches of a search, a chunk at a time: each chunk is replayed through every set's walk as
// soon as it is full, and forgotten, so that the batches of a large search need no room of their
// own. The table's entries that a chunk reaches are all found by then.
constexpr std::size_t kChunkBatches = 256;
constexpr int32_t kChunkCandidates = static_cast<int32_t>(kChunkBatches) * kWalkBatch;
// The chunks whose pairs are also counted directly: the first four, then one in 64.
constexpr int64_t kCheckedChunks = 4;
constexpr int64_t kCheckEvery = 64;

struct Recording {
  const DivideKernels* forward;  // the set whose walk answers the search
  std::vector<SetReplay> sets;
  const int32_t* table = nullptr;
  std::vector<uint32_t> inverse, limit;  // of the table's entries, as far as the counts reach
  struct Batch {
    int32_t at, m;  // where its candidates begin in the chunk, and how many
  };
  std::vector<Batch> chunk;
  std::unique_ptr<int32_t[]> candidates{new int32_t[kChunkCandidates]};
  std::unique_ptr<int32_t[]> counts{new int32_t[kChunkCandidates]};
  std::unique_ptr<int32_t[]> first{new int32_t[kChunkCandidates]};
  std::unique_ptr<bool[]> answers{new bool[kChunkCandidates]};
  std::unique_ptr<bool[]> out{new bool[kChunkCandidates]};
  int32_t filled = 0;
  int64_t chunks = 0, batches = 0, walked = 0;
  int64_t checked_batches = 0, model_misses = 0;
};

// The walk of a DivideKernels receives no context of its own, so the recording it forwards to
// is reached through this pointer, set for the one search that records; likewise the set and
// the clock of a walk timed in place.
Recording* recording = nullptr;
const DivideKernels* timed_set = nullptr;
double timed_seconds = 0;

void ReplayChunk(Recording& r) {
  if (r.chunk.empty()) return;
  const int32_t* const candidates = r.candidates.get();
  const int32_t* const counts = r.counts.get();
  int32_t* const first = r.first.get();
  const bool* const answers = r.answers.get();
  bool* const out = r.out.get();
  const int32_t reach = *std::max_element(counts, counts + r.filled);
  for (auto i = static_cast<int32_t>(r.inverse.size()); i < reach; ++i) {
    r.inverse.push_back(InverseOf(static_cast<uint32_t>(r.table[i])));
    r.limit.push_back(LimitOf(static_cast<uint32_t>(r.table[i])));
  }
  for (int32_t k = 0; k < r.filled; ++k)
    first[k] = answers[k] ? FirstDivisor(r.inverse.data(), r.limit.data(), candidates[k], counts[k])
                          : counts[k];
  const bool check = r.chunks < kCheckedChunks || r.chunks % kCheckEvery == 0;
  for (const Recording::Batch& b : r.chunk) {
    for (SetReplay& s : r.sets)
      s.pairs += ModelPairs(s.lanes, s.groups, counts + b.at, first + b.at, b.m);
    if (!check) continue;
    ++r.checked_batches;
    for (const auto& [lanes, groups] : {std::pair{4, 4}, {4, 8}, {8, 8}, {16, 4}}) {
      const int64_t counted =
          CountedPairs(lanes, groups, r.table, candidates + b.at, counts + b.at, b.m, out + b.at);
      const bool same = std::equal(out + b.at, out + b.at + b.m, answers + b.at);
      r.model_misses +=
          !same || counted != ModelPairs(lanes, groups, counts + b.at, first + b.at, b.m);
    }
  }
  for (SetReplay& s : r.sets) {
    double best = 0;
    for (int repeat = 0; repeat < 2; ++repeat) {
      const double start = Now();
      for (const Recording::Batch& b : r.chunk)
        s.set->walk(r.table, candidates + b.at, counts + b.at, b.m, out + b.at);
      const double t = Now() - start;
      best = repeat == 0 ? t : std::min(best, t);
    }
    s.replayed += best;
    s.answers_agree = s.answers_agree && std::equal(out, out + r.filled, answers);
  }
  ++r.chunks;
  r.chunk.clear();
  r.filled = 0;
}

void RecordingWalk(const int32_t* table, const int32_t* candidates, const int32_t* counts,
                   int32_t m, bool* divisible) {
  Recording& r = *recording;
  r.forward->walk(table, candidates, counts, m, divisible);
  r.table = table;
  if (r.filled + m > kChunkCandidates || r.chunk.size() == kChunkBatches) ReplayChunk(r);
  r.chunk.push_back({r.filled, m});
  std::copy_n(candidates, m, r.candidates.get() + r.filled);
  std::copy_n(counts, m, r.counts.get() + r.filled);
  std::copy_n(divisible, m, r.answers.get() + r.filled);
  r.filled += m;
  ++r.batches;
  r.walked += m;
}

void TimedWalk(const int32_t* table, const int32_t* candidates, const int32_t* counts, int32_t m,
               bool* divisible) {
  const double start = Now();
  timed_set->walk(table, candidates, counts, m, divisible);
  timed_seconds += Now() - start;
}

// The fastest of two searches for n primes on the set.
double SearchSeconds(const DivideKernels& set, int32_t n, int32_t* table) {
  double best = 0;
  for (int repeat = 0; repeat < 2; ++repeat) {
    const double start = Now();
    FindPrimeWith(set, n, table);
    const double t = Now() - start;
    best = repeat == 0 ? t : std::min(best, t);
  }
  return best;
}

void MeasureWalk(int32_t n, const std::vector<Bound>& bounds) {
  std::vector<int32_t> table(static_cast<std::size_t>(n));
  Recording r;
  r.forward = &ChosenKernels();
  for (const DivideKernels* set : UsableKernels()) {
    if (set == &kPlainKernels) continue;
    SetReplay s{set, nullptr, 4, 4};
    for (const Bound& b : bounds)
      if (std::string(b.width->set) == set->name)
        s.bound = &b, s.lanes = b.width->lanes, s.groups = b.width->groups;
    r.sets.push_back(s);
  }
  DivideKernels recorder = *r.forward;
  recorder.walk = RecordingWalk;
  recording = &r;
  FindPrimeWith(recorder, n, table.data());
  ReplayChunk(r);
  recording = nullptr;
  std::printf("== the walk at n = %d: %lld batches of %lld candidates, recorded on the %s set\n", n,
              static_cast<long long>(r.batches), static_cast<long long>(r.walked), r.forward->name);
  std::printf(
      "   pairs counted directly on %lld batches in the lanes and rounds of every set: %s\n",
      static_cast<long long>(r.checked_batches),
      r.model_misses == 0 ? "the model's count and answers, every one"
                          : "the MODEL DIFFERS from the count");
  for (SetReplay& s : r.sets) {
    const double search = SearchSeconds(*s.set, n, table.data());
    DivideKernels timed = *s.set;
    timed.walk = TimedWalk;
    timed_set = s.set;
    timed_seconds = 0;
    FindPrimeWith(timed, n, table.data());
    const double per_ns = static_cast<double>(s.pairs) / s.replayed * 1e-9;
    std::printf(
        "   %s: search %.1f ms; the walk %.1f ms replayed alone (%.1f ms timed in place), "
        "%.3f of the search; outside the walk (filling batches, storing primes) %.1f ms\n",
        s.set->name, search * 1e3, s.replayed * 1e3, timed_seconds * 1e3, s.replayed / search,
        (search - s.replayed) * 1e3);
    std::printf("      %lld pairs of %d lanes, %.3f per ns", static_cast<long long>(s.pairs),
                s.lanes, per_ns);
    if (s.bound)
      std::printf("; pair bound %.3f per ns (share %.3f), mix bound %.3f per ns (share %.3f)",
                  s.bound->pair, per_ns / s.bound->pair, s.bound->mix, per_ns / s.bound->mix);
    else
      std::printf("; no bound of its width measured");
    std::printf("%s\n", s.answers_agree ? "" : "; its ANSWERS DIFFER from the recorded ones");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> counts;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long n = std::strtol(argv[i], &end, 0);
    if (*end != '\0' || n < 1 || n > kMaxPrimes) {
      std::fprintf(stderr, "walk_bound: not a count of primes from 1 to %d: '%s'\n", kMaxPrimes,
                   argv[i]);
      return 1;
    }
    counts.push_back(static_cast<int32_t>(n));
  }
  if (counts.empty()) counts = {10000000, 50000000};

  std::string widths;
  for (const BoundWidth* w : BoundWidths())
    if (w->usable()) widths += std::string(widths.empty() ? "" : ", ") + w->name;
  std::printf("== processor: %s, family %s model %s; vector widths of the walk: %s; on core %d\n",
              CpuField("model name").c_str(), CpuField("cpu family").c_str(),
              CpuField("model").c_str(), widths.empty() ? "none" : widths.c_str(), sched_getcpu());
  const double ghz = Rate(AddChain) * 1e-9;
  std::printf(
      "== clock: about %.3f GHz, an estimate from a chain of dependent adds (one a "
      "cycle); the per-cycle figures rest on it\n",
      ghz);

  std::vector<Bound> bounds;
  bounds.reserve(BoundWidths().size());
  for (const BoundWidth* w : BoundWidths()) {
    if (w->usable())
      bounds.push_back(MeasureBound(*w, ghz));
    else
      std::printf("== %s: this processor lacks it, skipped\n", w->name);
  }
  if (BoundWidths().empty())
    std::printf(
        "== no vector width of the walk is measured on this family: the bounds are "
        "skipped\n");
  std::printf("== clock at the end of the bounds: about %.3f GHz\n", Rate(AddChain) * 1e-9);

  for (int32_t n : counts) MeasureWalk(n, bounds);
  return 0;
}
