// The prime list file's lines: "%d\n" of each entry, in order, whatever the entries are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "primes/primelist.h"

namespace {

std::string Expected(const std::vector<int32_t>& table) {
  std::string text;
  char line[16];
  for (int32_t v : table)
    text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%d\n", v)));
  return text;
}

std::string Written(const std::vector<int32_t>& table) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  WritePrimeList(file, "list", table.data(), static_cast<int32_t>(table.size()));
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char piece[4096];
  for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
    text.append(piece, got);
  std::fclose(file);
  return text;
}

// Every number either side of each power of ten, where the count of digits changes.
std::vector<int32_t> PowerEdges() {
  std::vector<int32_t> edges{0, 1, 9};
  for (int64_t power = 10; power <= 1000000000; power *= 10)
    for (int64_t v = power - 2; v <= power + 1; ++v) edges.push_back(static_cast<int32_t>(v));
  edges.push_back(INT32_MAX - 1);
  edges.push_back(INT32_MAX);
  return edges;
}

struct Case {
  const char* name;
  std::vector<int32_t> table;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Every value of each four-digit half and of each two-digit piece, at every width.
  std::vector<int32_t> halves;
  for (int32_t v = 0; v < 10000; ++v) halves.push_back(v);
  for (int32_t v = 0; v < 10000; ++v) halves.push_back(v * 10000 + 9999 - v);
  for (int32_t head = 1; head <= 21; ++head)
    for (int32_t v : {0, 1, 10000, 99999999, 12345678, 90000009})
      if (int64_t{head} * 100000000 + v <= INT32_MAX) halves.push_back(head * 100000000 + v);
  cases.push_back({"every half", halves});
  std::vector<int32_t> edges = PowerEdges();
  cases.push_back({"widths rising", edges});
  cases.push_back({"widths falling", {edges.rbegin(), edges.rend()}});
  std::vector<int32_t> alternating;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    alternating.push_back(edges[i]);
    alternating.push_back(edges[edges.size() - 1 - i]);
  }
  cases.push_back({"widths alternating", alternating});
  cases.push_back({"negatives among them", {-1, 5, INT32_MIN, 1000000000, -999999999, 7, -10}});
  // Lines that fill the output block and run over it, at both of the widest widths.
  std::vector<int32_t> long_list;
  for (int32_t v = 999990000; long_list.size() < 200000; v += 7) long_list.push_back(v);
  cases.push_back({"past many blocks", long_list});
  return cases;
}

// The text from the first line where the two differ, or empty where they do not.
std::string FromFirstDifference(const std::string& text, const std::string& expected) {
  std::size_t at = 0;
  while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
  if (at == text.size() && at == expected.size()) return "";
  const std::size_t line = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line == std::string::npos || at == 0 ? 0 : line + 1;
  return "written '" + text.substr(from, 24) + "', expected '" + expected.substr(from, 24) + "'";
}

TEST(PrimeList, WritesEachEntryAsPrintfDoes) {
  for (const Case& c : Cases())
    EXPECT_EQ(FromFirstDifference(Written(c.table), Expected(c.table)), "") << c.name;
}

}  // namespace
