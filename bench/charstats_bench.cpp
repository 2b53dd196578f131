// The counting of charfreq and pairfreq over 256 MiB files in the page cache, and whole runs of
// both programs, each against its plain baseline measured in the same run: a read(2) loop into
// a page-aligned block, with four tables of 64-bit counters for the bytes and one branch per
// byte for the pairs, written without any of the code under test.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/compare.h"
#include "bench/program.h"
#include "charstats/count.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{256} << 20;

// Text of words, blanks, punctuation and line ends, with now and then a two-byte UTF-8 letter:
// the input that pairfreq is meant for.
std::string MakeText(std::size_t size) {
  // clang-format off
  static const char* const words[] = {
      "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be",
      "by", "on", "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have",
      "an", "had", "they", "you", "were", "their", "one", "all", "we", "can", "her", "has",
      "there", "been", "if", "more", "when", "will", "would", "who", "so", "no", "program",
      "count", "file", "report", "character", "pair", "frequency", "byte", "line", "number",
      "caf\xc3\xa9", "na\xc3\xafve", "r\xc3\xa9sum\xc3\xa9", "Whitespace", "Input", "Output"};
  // clang-format on
  std::mt19937 rng(2026);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  std::uniform_int_distribution<int> mark(0, 15);
  std::string text;
  text.reserve(size + 64);
  std::size_t line_start = 0;
  while (text.size() < size) {
    text += words[pick(rng)];
    const int m = mark(rng);
    if (m == 0)
      text += ',';
    else if (m == 1)
      text += '.';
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

const std::string& TextFile() {
  static const std::string path = WriteBenchFile("text", MakeText(kFileSize));
  return path;
}

// A run of one byte value: every increment lands on the same counter.
const std::string& ZeroFile() {
  static const std::string path = WriteBenchFile("zeros", std::string(kFileSize, '\0'));
  return path;
}

// Bytes of every value alike: half of them are dropped from the pair stream, at random.
const std::string& RandomFile() {
  static const std::string path = WriteBenchFile("random", [] {
    std::mt19937_64 rng(2026);
    std::string bytes(kFileSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const uint64_t r = rng();
      std::memcpy(&bytes[i], &r, 8);
    }
    return bytes;
  }());
  return path;
}

// The plain baselines.

constexpr std::size_t kPlainBlock = 128 * 1024;

struct PlainInput {
  explicit PlainInput(const std::string& path)
      : fd(open(path.c_str(), O_RDONLY)),
        buf(static_cast<unsigned char*>(std::aligned_alloc(4096, kPlainBlock))) {
    if (fd < 0 || !buf) throw std::runtime_error("cannot read " + path);
  }
  ~PlainInput() {
    close(fd);
    std::free(buf);
  }
  PlainInput(const PlainInput&) = delete;
  PlainInput& operator=(const PlainInput&) = delete;
  // The next block, or 0 at the end of the input.
  std::size_t Read() {
    const ssize_t got = read(fd, buf, kPlainBlock);
    if (got < 0) throw std::runtime_error("read error");
    return static_cast<std::size_t>(got);
  }
  int fd;
  unsigned char* buf;
};

void PlainBytes(const std::string& path, ByteCounts& counts) {
  PlainInput in(path);
  uint64_t count[4][256] = {};
  for (std::size_t n; (n = in.Read()) > 0;) {
    const unsigned char* buf = in.buf;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++count[0][buf[i]];
      ++count[1][buf[i + 1]];
      ++count[2][buf[i + 2]];
      ++count[3][buf[i + 3]];
    }
    for (; i < n; ++i) ++count[0][buf[i]];
  }
  for (std::size_t code = 0; code < 256; ++code)
    counts[code] = count[0][code] + count[1][code] + count[2][code] + count[3][code];
}

void PlainPairs(const std::string& path, PairCounts& counts) {
  PlainInput in(path);
  static uint64_t count[129][128];  // row 128: no previous character yet
  std::memset(count, 0, sizeof count);
  unsigned previous = 128;
  for (std::size_t n; (n = in.Read()) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned c = in.buf[i];
      if (c < 128) {
        ++count[previous][c];
        previous = c;
      }
    }
  }
  for (std::size_t first = 0; first < 128; ++first)
    for (std::size_t second = 0; second < 128; ++second)
      counts[first][second] = count[first][second];
}

// Two lower bounds of pairfreq's counting on the machine at hand, measured beside it: they are
// not goals, and the counts they leave are not pairs. The first is the read(2) loop alone: the
// copy of the input that every count pays. The second adds one increment of a 32-bit counter
// per byte, at the 16-bit index of the byte and the one before it, in four tables taken in
// turn. A count that stores one counter per pair makes as many stores on input that is nearly
// all characters below 128, as text is, and must also find the other bytes and join the
// characters on either side of them; where the stores bound the time, as they do on a core
// that makes one a cycle, no such count of text can be much faster than this loop.
void ReadOnly(const std::string& path, PairCounts& counts) {
  PlainInput in(path);
  uint64_t last = 0;
  for (std::size_t n; (n = in.Read()) > 0;) last += in.buf[n - 1];
  counts[0][0] = last;
}

void IncrementPerByte(const std::string& path, PairCounts& counts) {
  PlainInput in(path);
  // A few lines over 2^16 counters each, so that the counters of one index in the four tables
  // do not lie at one offset in their pages.
  static uint32_t count[4][65536 + 48];
  std::memset(count, 0, sizeof count);
  for (std::size_t n; (n = in.Read()) > 0;) {
    const unsigned char* buf = in.buf;
    std::size_t i = 1;
    for (; i + 8 <= n; i += 8) {
      uint64_t before, at;  // the pairs that end at i, i + 2, ... and at i + 1, i + 3, ...
      std::memcpy(&before, buf + i - 1, 8);
      std::memcpy(&at, buf + i, 8);
      for (unsigned q = 0; q < 4; ++q) {
        ++count[q][(before >> (16 * q)) & 0xffff];
        ++count[(q + 2) % 4][(at >> (16 * q)) & 0xffff];
      }
    }
    for (; i < n; ++i) ++count[0][buf[i - 1] | buf[i] << 8];
  }
  // The sums of the 2^16 indices, folded into the pair table only so that none of the work is
  // left out as unused.
  counts = {};
  for (std::size_t index = 0; index < 65536; ++index)
    counts[(index >> 8) & 127][index & 127] +=
        uint64_t{count[0][index]} + count[1][index] + count[2][index] + count[3][index];
}

// The code under test, from the open of the file to its close, as a program run does it.

template <typename Counts, int (*Count)(std::FILE*, Counts&)>
void Counted(const std::string& path, Counts& counts) {
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (!in) throw std::runtime_error("cannot open " + path);
  const int err = Count(in, counts);
  std::fclose(in);
  if (err != 0) throw std::runtime_error("read error");
}

void CountedBytes(const std::string& path, ByteCounts& counts) {
  Counted<ByteCounts, CountBytes>(path, counts);
}
void CountedPairs(const std::string& path, PairCounts& counts) {
  Counted<PairCounts, CountPairs>(path, counts);
}

template <typename Counts, void (*Count)(const std::string&, Counts&), const std::string& (*File)()>
void Run(benchmark::State& state) {
  const std::string& path = File();
  const auto counts = std::make_unique<Counts>();
  for (auto _ : state) {
    Count(path, *counts);
    benchmark::DoNotOptimize(counts->data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kFileSize));
}

// A whole run of the program, with its dialogue and its report.
template <const char* (*Program)(), const std::string& (*File)()>
void Whole(benchmark::State& state) {
  const std::string answers =
      WriteBenchFile(std::string(Program()) + ".answers", File() + " " + BenchDir() + "/report\n");
  RunProgram(state, Program(), answers);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kFileSize));
}

const char* Charfreq() { return "charfreq"; }
const char* PlainCharfreq() { return "plain-charfreq"; }
const char* Pairfreq() { return "pairfreq"; }
const char* PlainPairfreq() { return "plain-pairfreq"; }

#define COUNT_BENCH(name, counts, count, file) \
  BENCHMARK(Run<counts, count, file>)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()
#define WHOLE_BENCH(name, program, file) \
  BENCHMARK(Whole<program, file>)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()

COUNT_BENCH("charfreq_text/baseline", ByteCounts, PlainBytes, TextFile);
COUNT_BENCH("charfreq_text/CountBytes", ByteCounts, CountedBytes, TextFile);
COUNT_BENCH("charfreq_zeros/baseline", ByteCounts, PlainBytes, ZeroFile);
COUNT_BENCH("charfreq_zeros/CountBytes", ByteCounts, CountedBytes, ZeroFile);
COUNT_BENCH("charfreq_random/baseline", ByteCounts, PlainBytes, RandomFile);
COUNT_BENCH("charfreq_random/CountBytes", ByteCounts, CountedBytes, RandomFile);
COUNT_BENCH("pairfreq_text/baseline", PairCounts, PlainPairs, TextFile);
COUNT_BENCH("pairfreq_text/CountPairs", PairCounts, CountedPairs, TextFile);
COUNT_BENCH("pairfreq_text/read_only", PairCounts, ReadOnly, TextFile);
COUNT_BENCH("pairfreq_text/one_increment_per_byte", PairCounts, IncrementPerByte, TextFile);
COUNT_BENCH("pairfreq_zeros/baseline", PairCounts, PlainPairs, ZeroFile);
COUNT_BENCH("pairfreq_zeros/CountPairs", PairCounts, CountedPairs, ZeroFile);
COUNT_BENCH("pairfreq_random/baseline", PairCounts, PlainPairs, RandomFile);
COUNT_BENCH("pairfreq_random/CountPairs", PairCounts, CountedPairs, RandomFile);
WHOLE_BENCH("charfreq_program_text/baseline", PlainCharfreq, TextFile);
WHOLE_BENCH("charfreq_program_text/charfreq", Charfreq, TextFile);
WHOLE_BENCH("charfreq_program_random/baseline", PlainCharfreq, RandomFile);
WHOLE_BENCH("charfreq_program_random/charfreq", Charfreq, RandomFile);
WHOLE_BENCH("pairfreq_program_text/baseline", PlainPairfreq, TextFile);
WHOLE_BENCH("pairfreq_program_text/pairfreq", Pairfreq, TextFile);
WHOLE_BENCH("pairfreq_program_random/baseline", PlainPairfreq, RandomFile);
WHOLE_BENCH("pairfreq_program_random/pairfreq", Pairfreq, RandomFile);

}  // namespace

BENCH_COMPARE_MAIN()
