// The counting behind charfreq and pairfreq: the plain one-byte-at-a-time counts, each fast
// kernel and each way of dropping the bytes 128 to 255 against them, the reading of a whole
// input by blocks, and the report of a read that fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "charstats/count.h"
#include "charstats/tally.h"
#include "charstats/ways_emulated.h"
#include "reference/charstats.h"
#include "tests/entries.h"
#include "tests/table_contract.h"

namespace {

const unsigned char* Data(const std::string& data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

// The counts the rules give, one byte at a time.
ByteCounts PlainBytes(const std::string& data) {
  ByteCounts counts{};
  reference::TallyBytesPlain(counts, Data(data), data.size());
  return counts;
}

std::unique_ptr<PairCounts> PlainPairs(const std::string& data) {
  auto counts = std::make_unique<PairCounts>();
  int previous = -1;
  reference::TallyPairsPlain(*counts, previous, Data(data), data.size());
  return counts;
}

// A table of pair counts with every counter at value, so that a count that leaves one as it
// was is seen.
std::unique_ptr<PairCounts> PairCountsOf(uint64_t value) {
  auto counts = std::make_unique<PairCounts>();
  for (auto& row : *counts) row.fill(value);
  return counts;
}

// A read-only stream over data that hands out at most chunk bytes per read of the system and,
// when fail_after is set, fails with EIO once that many bytes have gone out.
struct Source {
  std::string data;
  std::size_t chunk = 1 << 20;
  std::size_t fail_after = std::string::npos;
  std::size_t offset = 0;
};

ssize_t ReadSource(void* cookie, char* buf, std::size_t size) {
  Source& s = *static_cast<Source*>(cookie);
  if (s.offset >= s.fail_after) {
    errno = EIO;
    return -1;
  }
  std::size_t n = std::min({size, s.chunk, s.data.size() - s.offset});
  if (s.fail_after != std::string::npos) n = std::min(n, s.fail_after - s.offset);
  std::memcpy(buf, s.data.data() + s.offset, n);
  s.offset += n;
  return static_cast<ssize_t>(n);
}

std::FILE* Open(Source& source) {
  cookie_io_functions_t io{};
  io.read = ReadSource;
  return fopencookie(&source, "r", io);
}

// Mostly text, with now and then a byte of 128 to 255 and a run of one byte: enough that the
// pairs across blocks, across dropped bytes and inside runs all occur.
std::string MixedBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  const auto next = [&rng](unsigned bound) { return static_cast<unsigned>(rng() % bound); };
  std::string data;
  while (data.size() < size) {
    const unsigned r = next(100);
    if (r < 80)
      data.push_back(static_cast<char>(32 + next(96)));
    else if (r < 90)
      data.push_back(static_cast<char>(128 + next(128)));
    else if (r < 95)
      data.push_back(static_cast<char>(next(32)));
    else
      data.append(next(300), static_cast<char>(next(256)));
  }
  data.resize(size);
  return data;
}

// Letters, blanks and line ends, with a two-byte UTF-8 letter now and then: text as pairfreq
// is meant for.
std::string Text(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data;
  while (data.size() < size) {
    const unsigned r = static_cast<unsigned>(rng() % 100);
    if (r < 2)
      data.append("\xc3\xa9");
    else if (r < 17)
      data.push_back(' ');
    else if (r < 18)
      data.push_back('\n');
    else
      data.push_back(static_cast<char>('a' + rng() % 26));
  }
  data.resize(size);
  return data;
}

// Runs of bytes of 128 or more of every length up to 70, each after every number of letters
// up to 31, so that runs, taken together, start and end at every place in a step of 32 bytes
// and reach across steps, for both the quick and the slow way of the marking.
std::string HighRuns() {
  std::string data;
  for (std::size_t length = 1; length <= 70; ++length) {
    for (std::size_t letters = 1; letters <= 31; ++letters) {
      for (std::size_t i = 0; i < letters; ++i)
        data.push_back(static_cast<char>('a' + (length + i) % 26));
      data.append(length, static_cast<char>(0x80 + (length + letters) % 128));
    }
  }
  return data;
}

struct Input {
  const char* what;
  std::string data;
};

std::vector<Input> Inputs() {
  std::vector<Input> inputs = {
      {"empty", ""},
      {"one byte", "x"},
      {"one high byte", "\xe9"},
      // The first character opens the first pair, whatever the high bytes before it, 128 too.
      {"128, then characters",
       "\x80"
       "ab"},
      {"255 and 128, then characters",
       "\xff\x80"
       "ab"},
      {"three bytes", "abc"},
      {"mixed, 1 MiB + 13", MixedBytes((1 << 20) + 13, 1)},
      {"mixed, 3 MiB - 1", MixedBytes((3 << 20) - 1, 2)},
      {"zeros, 2 MiB + 1", std::string((2 << 20) + 1, '\0')},
  };
  // Runs of every length up to 99, of low and high bytes in turn, so that runs begin and end
  // at every place in a round.
  std::string runs;
  const char run_bytes[] = {'a', '\0', '\xff', 'z', '\x80', ' '};
  for (std::size_t length = 1; length < 100; ++length) runs.append(length, run_bytes[length % 6]);
  inputs.push_back({"runs of every length", runs});
  std::mt19937 rng(3);
  std::string random(777777, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  inputs.push_back({"random bytes", random});
  inputs.push_back({"runs of high bytes", HighRuns()});
  // Blocks of text with few high bytes, then of random bytes, then of text again: CountPairs
  // takes both ways with it, in turn.
  const std::string text = Text(600000, 7);
  inputs.push_back({"text, random bytes, text", text + random.substr(0, 600000) + text});
  return inputs;
}

TEST(CountBytes, AgreesWithAPlainCount) {
  for (const Input& input : Inputs()) {
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{4093}}) {
      SCOPED_TRACE(std::string(input.what) + ", reads of " + std::to_string(chunk));
      Source source{input.data, chunk};
      std::FILE* in = Open(source);
      ByteCounts counts;
      counts.fill(99);
      EXPECT_EQ(CountBytes(in, counts), 0);
      std::fclose(in);
      EXPECT_EQ(counts, PlainBytes(input.data));
    }
  }
}

TEST(CountPairs, AgreesWithAPlainCount) {
  for (const Input& input : Inputs()) {
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{4093}}) {
      SCOPED_TRACE(std::string(input.what) + ", reads of " + std::to_string(chunk));
      Source source{input.data, chunk};
      std::FILE* in = Open(source);
      auto counts = PairCountsOf(99);
      EXPECT_EQ(CountPairs(in, *counts), 0);
      std::fclose(in);
      EXPECT_TRUE(*counts == *PlainPairs(input.data));
    }
  }
}

// More bytes of 128 to 255 than any block holds lie between the two characters of the pair.
TEST(CountPairs, CarriesThePreviousCharacterOverHighBytesAcrossBlocks) {
  Source source{std::string("a").append(700 << 10, '\xe9').append("b")};
  std::FILE* in = Open(source);
  auto counts = PairCountsOf(99);
  ASSERT_EQ(CountPairs(in, *counts), 0);
  std::fclose(in);
  for (std::size_t first = 0; first < 128; ++first)
    for (std::size_t second = 0; second < 128; ++second)
      EXPECT_EQ((*counts)[first][second], first == 'a' && second == 'b' ? 1u : 0u)
          << "pair " << first << ", " << second;
}

// A read that fails part-way is reported, whatever the counts so far, so that no report is
// made from a part of the input.
TEST(Count, ReportsAReadThatFailsPartWay) {
  const std::string data = MixedBytes(1 << 20, 4);
  for (const std::size_t fail_after : {std::size_t{0}, std::size_t{1000}, std::size_t{600000}}) {
    SCOPED_TRACE(fail_after);
    Source bytes{data, 4096, fail_after};
    std::FILE* in = Open(bytes);
    ByteCounts byte_counts;
    EXPECT_EQ(CountBytes(in, byte_counts), EIO);
    std::fclose(in);

    Source pairs{data, 4096, fail_after};
    in = Open(pairs);
    auto pair_counts = std::make_unique<PairCounts>();
    EXPECT_EQ(CountPairs(in, *pair_counts), EIO);
    std::fclose(in);
  }
}

// The plain twins themselves, on inputs whose counts are worked out by hand.
TEST(PlainCounts, CountEveryByteAndTheOverlappingPairsBelow128) {
  ByteCounts bytes{};
  bytes['\n'] = 1;
  bytes['a'] = 2;
  bytes['b'] = 1;
  bytes[0xe9] = 2;
  bytes[0] = 1;
  EXPECT_EQ(PlainBytes(std::string("aab\n\xe9\xe9\0", 7)), bytes);

  struct Pair {
    unsigned char first, second;
    uint64_t count;
  };
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // handed over one after the other
    std::vector<Pair> pairs;
  } cases[] = {
      {"empty", {""}, {}},
      {"one byte", {"x"}, {}},
      {"a b a b", {"abab"}, {{'a', 'b', 2}, {'b', 'a', 1}}},
      {"pairs overlap", {"aaa"}, {{'a', 'a', 2}}},
      {"high bytes between",
       {"a\xc3\xa9"
        "b"},
       {{'a', 'b', 1}}},
      {"high bytes first and last",
       {"\xff\xe9"
        "ab\x80"},
       {{'a', 'b', 1}}},
      {"across pieces and high bytes",
       {"a", "\xe9", "",
        "\xe9"
        "b",
        "\n"},
       {{'a', 'b', 1}, {'b', '\n', 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto expected = std::make_unique<PairCounts>();
    for (const Pair& pair : c.pairs) (*expected)[pair.first][pair.second] = pair.count;
    auto counts = std::make_unique<PairCounts>();
    int previous = -1;
    for (const std::string& piece : c.pieces)
      reference::TallyPairsPlain(*counts, previous, Data(piece), piece.size());
    EXPECT_TRUE(*counts == *expected);
  }
}

// Small inputs for the flush points: a flush may come after any byte, so the intervals are
// tiny, around the rounds of the kernels (8 and 24 bytes, 32 pairs).
std::vector<Input> SmallInputs() {
  std::string all_codes;
  for (int round = 0; round < 3; ++round)
    for (int code = 0; code < 256; ++code) all_codes.push_back(static_cast<char>(code));
  std::string high(77, '\xff');
  high.append("ab").append(40, '\x80').append("c");
  return {
      {"zeros", std::string(999, '\0')},
      {"one letter", std::string(1001, 'e')},
      {"all codes three times", all_codes},
      {"mixed", MixedBytes(1201, 5)},
      {"high bytes", high},
  };
}

const uint64_t kIntervals[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 64, 1000};

// Hands data to the kernel in pieces of piece bytes (all of it at once for 0), each piece in a
// block of its own, as the reading does.
template <typename Step>
void InPieces(const std::string& data, std::size_t piece, Step step) {
  if (piece == 0) piece = std::max<std::size_t>(data.size(), 1);
  std::vector<unsigned char> block;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const std::size_t n = std::min(piece, data.size() - at);
    block.assign(Data(data) + at, Data(data) + at + n);
    step(block.data(), n);
  }
}

template <std::size_t N>
uint64_t Sum(const std::array<uint64_t, N>& counts) {
  return std::accumulate(counts.begin(), counts.end(), uint64_t{0});
}

uint64_t Sum(const PairCounts& counts) {
  uint64_t sum = 0;
  for (const auto& row : counts) sum += Sum(row);
  return sum;
}

template <std::size_t N>
uint32_t Largest(const uint32_t (&sub)[N]) {
  return *std::max_element(std::begin(sub), std::end(sub));
}

TEST(TallyBytes, AgreesWithThePlainCountInPiecesOfAnySize) {
  for (const Input& input : Inputs()) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{13},
                                    std::size_t{4099}, std::size_t{256 << 10}}) {
      SCOPED_TRACE(std::string(input.what) + ", pieces of " + std::to_string(piece));
      const auto tally = std::make_unique<ByteTally>();
      InPieces(input.data, piece,
               [&](const unsigned char* p, std::size_t n) { TallyBytes(*tally, p, n); });
      FlushBytes(*tally);
      EXPECT_EQ(tally->total, PlainBytes(input.data));
    }
  }
}

// After every call the totals hold exactly the bytes up to the last flush point, and no 32-bit
// counter holds more than the bytes counted since: with the real interval none can pass 2^31.
TEST(TallyBytes, FlushesEveryIntervalOfBytes) {
  for (const Input& input : SmallInputs()) {
    for (const uint64_t interval : kIntervals) {
      for (const std::size_t piece : {std::size_t{0}, std::size_t{5}, std::size_t{17}}) {
        SCOPED_TRACE(std::string(input.what) + ", a flush every " + std::to_string(interval) +
                     ", pieces of " + std::to_string(piece));
        const auto tally = std::make_unique<ByteTally>();
        tally->flush_every = interval;
        uint64_t counted = 0;
        InPieces(input.data, piece, [&](const unsigned char* p, std::size_t n) {
          TallyBytes(*tally, p, n);
          counted += n;
          ASSERT_EQ(tally->since_flush, counted % interval);
          ASSERT_EQ(Sum(tally->total), counted - counted % interval);
          ASSERT_LE(Largest(tally->duos), tally->since_flush);
          for (const auto& single : tally->single) ASSERT_LE(Largest(single), tally->since_flush);
        });
        FlushBytes(*tally);
        EXPECT_EQ(tally->total, PlainBytes(input.data));
      }
    }
  }
}

// Each way of dropping the bytes 128 to 255 that this processor runs, from the table of ways,
// and of the emulated twins.
struct DropPath {
  const char* name;
  std::size_t (*drop)(unsigned char*, std::size_t);
};

void PrintTo(const DropPath& param, std::ostream* os) { *os << param.name; }

std::vector<DropPath> DropPaths() {
  std::vector<DropPath> paths;
  for (const PairWays* ways : RunnablePairWays()) paths.push_back({ways->name, ways->drop});
  return paths;
}

class Drop : public testing::TestWithParam<DropPath> {
 protected:
  std::size_t Dropped(unsigned char* p, std::size_t n) const { return GetParam().drop(p, n); }

  // What the drop leaves of bytes, checked against a plain copy of the low bytes.
  void ExpectLowBytes(const std::vector<unsigned char>& bytes, std::size_t offset) const {
    std::vector<unsigned char> low;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(low),
                 [](unsigned char c) { return c < 128; });
    std::vector<unsigned char> block(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
    const std::size_t kept = Dropped(block.data() + offset, bytes.size());
    ASSERT_EQ(kept, low.size());
    ASSERT_TRUE(
        std::equal(low.begin(), low.end(), block.begin() + static_cast<std::ptrdiff_t>(offset)));
  }
};

TEST_P(Drop, KeepsTheLowBytesInTheirOrder) {
  std::mt19937 rng(11);
  // Every pattern of high and low bytes in each group of eight of a 32-byte round.
  for (unsigned group = 0; group < 4; ++group) {
    for (unsigned mask = 0; mask < 256; ++mask) {
      std::vector<unsigned char> bytes(40);
      for (unsigned char& c : bytes) c = static_cast<unsigned char>(rng() % 128);
      for (unsigned bit = 0; bit < 8; ++bit)
        if (mask & (1u << bit))
          bytes[group * 8 + bit] = static_cast<unsigned char>(128 + rng() % 128);
      SCOPED_TRACE("group " + std::to_string(group) + ", mask " + std::to_string(mask));
      ExpectLowBytes(bytes, 0);
    }
  }
  // Every length up to a few rounds, at every offset from an alignment, with few, half and
  // most bytes high.
  for (const unsigned high_percent : {0u, 3u, 50u, 97u, 100u}) {
    for (std::size_t length = 0; length <= 100; ++length) {
      for (std::size_t offset = 0; offset < 32; offset += 3) {
        std::vector<unsigned char> bytes(length);
        for (unsigned char& c : bytes)
          c = static_cast<unsigned char>(rng() % 100 < high_percent ? 128 + rng() % 128
                                                                    : rng() % 128);
        SCOPED_TRACE(std::to_string(high_percent) + "% high, " + std::to_string(length) +
                     " bytes at " + std::to_string(offset));
        ExpectLowBytes(bytes, offset);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Charstats, Drop, testing::ValuesIn(DropPaths()),
                         [](const testing::TestParamInfo<DropPath>& param) {
                           return testing_support::TestName(param.param.name);
                         });

// Each way of counting the pairs of a block in place that this processor runs, from the table of
// ways: after the drop of each entry, and by the marking of those that have one. Where the drop
// counts the characters alone, the marking counts every byte after the first character.
struct PairWay {
  std::string name;
  const PairWays* ways;
  bool marking;
};

void PrintTo(const PairWay& param, std::ostream* os) { *os << param.name; }

std::vector<PairWay> PairCountWays() {
  std::vector<PairWay> ways;
  for (const PairWays* entry : RunnablePairWays()) {
    ways.push_back({std::string(entry->name) + "_drop", entry, false});
    if (entry->mark) ways.push_back({std::string(entry->name) + "_mark", entry, true});
  }
  return ways;
}

class PairCount : public testing::TestWithParam<PairWay> {
 protected:
  // Counts the pairs of a piece with the way, in a copy of its own that ends where it ends.
  void Count(PairTally& tally, const unsigned char* p, std::size_t n) const {
    std::vector<unsigned char> block(p, p + n);
    if (GetParam().marking)
      GetParam().ways->mark(tally, block.data(), n);
    else
      TallyLowBytes(tally, block.data(), GetParam().ways->drop(block.data(), n));
  }
};

TEST_P(PairCount, CountsThePairsOfThePlainCountInPiecesOfAnySize) {
  for (const Input& input : Inputs()) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{31},
                                    std::size_t{4099}, std::size_t{256 << 10}}) {
      SCOPED_TRACE(std::string(input.what) + ", pieces of " + std::to_string(piece));
      const auto tally = std::make_unique<PairTally>();
      InPieces(input.data, piece,
               [&](const unsigned char* p, std::size_t n) { Count(*tally, p, n); });
      FlushPairs(*tally);
      EXPECT_TRUE(tally->total == *PlainPairs(input.data));
    }
  }
}

// The marking takes its vector loop only for a piece of 384 bytes or more, after the first
// character of the input: pieces and flush intervals of every length around that edge and one
// and two steps of 32 past it, on runs of high bytes that need both its quick and slow ways.
TEST_P(PairCount, CountsThePairsOfThePlainCountAroundTheEdgeOfTheVectorLoop) {
  const std::string data = HighRuns().substr(0, 6000);
  for (const std::size_t size : {383u, 384u, 385u, 415u, 416u, 417u, 447u, 448u, 449u}) {
    for (const bool flush : {false, true}) {
      SCOPED_TRACE((flush ? "a flush every " : "pieces of ") + std::to_string(size));
      const auto tally = std::make_unique<PairTally>();
      if (flush) tally->flush_every = size;
      InPieces(data, flush ? 0 : size,
               [&](const unsigned char* p, std::size_t n) { Count(*tally, p, n); });
      FlushPairs(*tally);
      EXPECT_TRUE(tally->total == *PlainPairs(data));
    }
  }
}

// As for the bytes, counting pairs: the first character below 128 only opens the first pair,
// and the counts that grow the counters are the pairs for a drop, every later byte for the
// marking. A flush walks the whole pair table, so the inputs are cut shorter; the longer
// intervals let the marking take its vector loop between two flushes.
TEST_P(PairCount, FlushesThePairsEveryIntervalOfCounts) {
  std::vector<Input> inputs = SmallInputs();
  for (Input& input : inputs) input.data.resize(std::min<std::size_t>(input.data.size(), 200));
  inputs.push_back({"runs of high bytes", HighRuns().substr(0, 3000)});
  for (const Input& input : inputs) {
    for (const uint64_t interval : {1u, 2u, 7u, 8u, 31u, 32u, 33u, 64u, 400u, 1000u}) {
      for (const std::size_t piece :
           {std::size_t{0}, std::size_t{5}, std::size_t{33}, std::size_t{450}}) {
        SCOPED_TRACE(std::string(input.what) + ", a flush every " + std::to_string(interval) +
                     ", pieces of " + std::to_string(piece));
        if (input.data.size() / interval > 200)
          continue;  // a flush every few bytes of a long input proves no more
        const auto tally = std::make_unique<PairTally>();
        tally->flush_every = interval;
        uint64_t low = 0, after_first = 0;
        InPieces(input.data, piece, [&](const unsigned char* p, std::size_t n) {
          for (std::size_t i = 0; i < n; ++i) {
            if (low > 0) ++after_first;
            low += p[i] < 128;
          }
          Count(*tally, p, n);
          const uint64_t pairs = low > 0 ? low - 1 : 0;
          const uint64_t counts = GetParam().marking ? after_first : pairs;
          ASSERT_EQ(tally->since_flush, counts % interval);
          if (!GetParam().marking) {
            ASSERT_EQ(Sum(tally->total), pairs - pairs % interval);
          }
          ASSERT_LE(Sum(tally->total), pairs);
        });
        for (const auto& sub : tally->sub) EXPECT_LE(Largest(sub), tally->since_flush);
        FlushPairs(*tally);
        EXPECT_TRUE(tally->total == *PlainPairs(input.data));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Charstats, PairCount, testing::ValuesIn(PairCountWays()),
                         [](const testing::TestParamInfo<PairWay>& param) {
                           return testing_support::TestName(param.param.name);
                         });

// pairfreq takes the first usable ways of its table, and every entry that the build holds runs
// in the tests above: natively where this processor can, else through its emulated twin.
TEST(PairWaysTable, HoldsTheContractOfATable) {
  table_contract::Table<PairWays> table = {.name = "pair ways",
                                           .all = AllPairWays(),
                                           .usable = UsablePairWays(),
                                           .chosen = &ChosenPairWays(),
                                           .twins = PairWaysTwins()};
  table_contract::Check(table);
  EXPECT_STREQ(AllPairWays().back()->name, "plain");
}

// A pipe hands out what has been written so far, in pieces of any size; the counts are those
// of the whole stream all the same.
TEST(Count, ReadsAPipeInWhateverPiecesItGives) {
  const std::string data = MixedBytes(700001, 6);
  for (const bool pairs : {false, true}) {
    SCOPED_TRACE(pairs ? "pairs" : "bytes");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&data, fd = fds[1]] {
      std::size_t at = 0;
      for (std::size_t piece = 1; at < data.size(); piece = piece * 3 % 70001 + 1) {
        const ssize_t n = write(fd, data.data() + at, std::min(piece, data.size() - at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fd);
    });
    std::FILE* in = fdopen(fds[0], "r");
    ASSERT_NE(in, nullptr);
    if (pairs) {
      auto counts = std::make_unique<PairCounts>();
      EXPECT_EQ(CountPairs(in, *counts), 0);
      EXPECT_TRUE(*counts == *PlainPairs(data));
    } else {
      ByteCounts counts;
      EXPECT_EQ(CountBytes(in, counts), 0);
      EXPECT_EQ(counts, PlainBytes(data));
    }
    std::fclose(in);
    writer.join();
  }
}

}  // namespace
