// The counting behind charfreq and pairfreq, against a plain one-byte-at-a-time count of the
// same bytes, and its report of a read that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/types.h>

#include "charstats/count.h"

namespace {

// The counts the rules give, one byte at a time.
ByteCounts PlainBytes(const std::string& data) {
  ByteCounts counts{};
  for (const char c : data) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

std::unique_ptr<PairCounts> PlainPairs(const std::string& data) {
  auto counts = std::make_unique<PairCounts>();
  counts->fill(0);
  int previous = -1;
  for (const char c : data) {
    const int code = static_cast<unsigned char>(c);
    if (code >= 128) continue;
    if (previous >= 0) ++(*counts)[static_cast<std::size_t>(previous * 256 + code)];
    previous = code;
  }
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
    if (r < 80) data.push_back(static_cast<char>(32 + next(96)));
    else if (r < 90) data.push_back(static_cast<char>(128 + next(128)));
    else if (r < 95) data.push_back(static_cast<char>(next(32)));
    else data.append(next(300), static_cast<char>(next(256)));
  }
  data.resize(size);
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
      {"three bytes", "abc"},
      {"mixed, 1 MiB + 13", MixedBytes((1 << 20) + 13, 1)},
      {"mixed, 3 MiB - 1", MixedBytes((3 << 20) - 1, 2)},
      {"zeros, 2 MiB + 1", std::string((2 << 20) + 1, '\0')},
  };
  std::mt19937 rng(3);
  std::string random(777777, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  inputs.push_back({"random bytes", random});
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
      auto counts = std::make_unique<PairCounts>();
      counts->fill(99);
      EXPECT_EQ(CountPairs(in, *counts), 0);
      std::fclose(in);
      EXPECT_TRUE(*counts == *PlainPairs(input.data));
    }
  }
}

// More bytes of 128 to 255 than any block holds lie between the two characters of the pair.
TEST(CountPairs, CarriesThePreviousCharacterOverHighBytesAcrossBlocks) {
  Source source{std::string("a").append(700 << 10, '\xe9') + "b"};
  std::FILE* in = Open(source);
  auto counts = std::make_unique<PairCounts>();
  ASSERT_EQ(CountPairs(in, *counts), 0);
  std::fclose(in);
  for (std::size_t i = 0; i < counts->size(); ++i)
    EXPECT_EQ((*counts)[i], i == 'a' * 256 + 'b' ? 1u : 0u) << "pair " << i / 256 << ", " << i % 256;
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

}  // namespace
