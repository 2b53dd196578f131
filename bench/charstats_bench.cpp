// The counting of charfreq and pairfreq over a 256 MiB file in the page cache, against two
// baselines measured in the same run: one formatted one-byte read per byte, which is how the
// counting reads when written the obvious way with the C library, and a plain loop over
// blocks of the same size into one table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/compare.h"
#include "charstats/count.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{256} << 20;
constexpr std::size_t kBlockSize = 256 * 1024;

// Text of words, blanks, punctuation and line ends, with now and then a two-byte UTF-8 letter:
// the input that pairfreq is meant for.
std::string MakeText(std::size_t size) {
  static const char* const words[] = {
      "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be",
      "by", "on", "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have",
      "an", "had", "they", "you", "were", "their", "one", "all", "we", "can", "her", "has",
      "there", "been", "if", "more", "when", "will", "would", "who", "so", "no", "program",
      "count", "file", "report", "character", "pair", "frequency", "byte", "line", "number",
      "caf\xc3\xa9", "na\xc3\xafve", "r\xc3\xa9sum\xc3\xa9", "Whitespace", "Input", "Output"};
  std::mt19937 rng(2026);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  std::uniform_int_distribution<int> mark(0, 15);
  std::string text;
  text.reserve(size + 64);
  std::size_t line_start = 0;
  while (text.size() < size) {
    text += words[pick(rng)];
    const int m = mark(rng);
    if (m == 0) text += ',';
    else if (m == 1) text += '.';
    if (text.size() - line_start > 72) {
      text += "\n";
      line_start = text.size();
    } else {
      text += ' ';
    }
  }
  text.resize(size);
  return text;
}

// A file that lives for the whole run of the benchmarks and is removed when it ends.
struct BenchFile {
  BenchFile(const std::string& file_path, const std::string& content) : path(file_path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() || std::fclose(f) != 0)
      throw std::runtime_error("cannot write " + path);
  }
  ~BenchFile() { std::remove(path.c_str()); }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  std::string path;
};

const std::string& TextFile() {
  static const BenchFile file("/tmp/smalltools-bench-charstats-text", MakeText(kFileSize));
  return file.path;
}

// A run of one byte value: every increment lands on the same counter.
const std::string& ZeroFile() {
  static const BenchFile file("/tmp/smalltools-bench-charstats-zeros", std::string(kFileSize, '\0'));
  return file.path;
}

// Bytes of every value alike: half of them are dropped from the pair stream, at random.
const std::string& RandomFile() {
  static const BenchFile file("/tmp/smalltools-bench-charstats-random", [] {
    std::mt19937_64 rng(2026);
    std::string bytes(kFileSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const uint64_t r = rng();
      std::memcpy(&bytes[i], &r, 8);
    }
    return bytes;
  }());
  return file.path;
}

std::FILE* Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

void FormattedBytes(std::FILE* in, ByteCounts& counts) {
  counts.fill(0);
  char c;
  while (std::fscanf(in, "%c", &c) == 1) ++counts[static_cast<unsigned char>(c)];
}

void FormattedPairs(std::FILE* in, PairCounts& counts) {
  counts.fill(0);
  int previous = -1;
  char c;
  while (std::fscanf(in, "%c", &c) == 1) {
    const int code = static_cast<unsigned char>(c);
    if (code >= 128) continue;
    if (previous >= 0) ++counts[static_cast<std::size_t>(previous * 256 + code)];
    previous = code;
  }
}

void BlockBytes(std::FILE* in, ByteCounts& counts) {
  counts.fill(0);
  std::vector<unsigned char> block(kBlockSize);
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
    for (std::size_t i = 0; i < n; ++i) ++counts[block[i]];
}

void BlockPairs(std::FILE* in, PairCounts& counts) {
  counts.fill(0);
  std::vector<unsigned char> block(kBlockSize);
  int previous = -1;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      const int code = block[i];
      if (code >= 128) continue;
      if (previous >= 0) ++counts[static_cast<std::size_t>(previous * 256 + code)];
      previous = code;
    }
  }
}

void CountBytesOrThrow(std::FILE* in, ByteCounts& counts) {
  if (CountBytes(in, counts) != 0) throw std::runtime_error("read error");
}

void CountPairsOrThrow(std::FILE* in, PairCounts& counts) {
  if (CountPairs(in, counts) != 0) throw std::runtime_error("read error");
}

// One iteration opens the file, counts all of it and closes it, as a program run does.
template <typename Counts, void (*Count)(std::FILE*, Counts&), const std::string& (*File)()>
void Run(benchmark::State& state) {
  const std::string& path = File();
  const auto counts = std::make_unique<Counts>();
  for (auto _ : state) {
    std::FILE* in = Open(path);
    Count(in, *counts);
    std::fclose(in);
    benchmark::DoNotOptimize(counts->data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

#define CHARSTATS_BENCH(name, counts, count, file) \
  BENCHMARK(Run<counts, count, file>)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()

CHARSTATS_BENCH("charfreq_text_vs_formatted/baseline", ByteCounts, FormattedBytes, TextFile)->Iterations(1);
CHARSTATS_BENCH("charfreq_text_vs_formatted/CountBytes", ByteCounts, CountBytesOrThrow, TextFile);
CHARSTATS_BENCH("charfreq_text_vs_block/baseline", ByteCounts, BlockBytes, TextFile);
CHARSTATS_BENCH("charfreq_text_vs_block/CountBytes", ByteCounts, CountBytesOrThrow, TextFile);
CHARSTATS_BENCH("charfreq_zeros_vs_block/baseline", ByteCounts, BlockBytes, ZeroFile);
CHARSTATS_BENCH("charfreq_zeros_vs_block/CountBytes", ByteCounts, CountBytesOrThrow, ZeroFile);
CHARSTATS_BENCH("charfreq_random_vs_block/baseline", ByteCounts, BlockBytes, RandomFile);
CHARSTATS_BENCH("charfreq_random_vs_block/CountBytes", ByteCounts, CountBytesOrThrow, RandomFile);
CHARSTATS_BENCH("pairfreq_text_vs_formatted/baseline", PairCounts, FormattedPairs, TextFile)->Iterations(1);
CHARSTATS_BENCH("pairfreq_text_vs_formatted/CountPairs", PairCounts, CountPairsOrThrow, TextFile);
CHARSTATS_BENCH("pairfreq_text_vs_block/baseline", PairCounts, BlockPairs, TextFile);
CHARSTATS_BENCH("pairfreq_text_vs_block/CountPairs", PairCounts, CountPairsOrThrow, TextFile);
CHARSTATS_BENCH("pairfreq_zeros_vs_block/baseline", PairCounts, BlockPairs, ZeroFile);
CHARSTATS_BENCH("pairfreq_zeros_vs_block/CountPairs", PairCounts, CountPairsOrThrow, ZeroFile);
CHARSTATS_BENCH("pairfreq_random_vs_block/baseline", PairCounts, BlockPairs, RandomFile);
CHARSTATS_BENCH("pairfreq_random_vs_block/CountPairs", PairCounts, CountPairsOrThrow, RandomFile);

}  // namespace

BENCH_COMPARE_MAIN()
