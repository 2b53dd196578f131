#include "tests/programs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/entries.h"

namespace testing_support {

namespace {

struct Listed {
  const char* program;
  std::vector<const char*> builds;  // the program itself first
  std::vector<std::string> twins;   // those of the builds that run an emulated twin
};

// Written by the build from its list of programs.
const std::vector<Listed>& Listing() {
  static const std::vector<Listed> listing = {
#include "programs.inc"
  };
  return listing;
}

// A test that names a program wrongly would test nothing: it stops every test instead.
[[noreturn]] void Stop(const std::string& why) {
  std::fprintf(stderr, "tests: %s\n", why.c_str());
  std::abort();
}

}  // namespace

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  for (const Listed& listed : Listing()) names.emplace_back(listed.program);
  return names;
}

std::vector<Build> BuildsOf(const std::vector<std::string>& programs, Twins twins) {
  std::vector<Build> builds;
  for (const std::string& program : programs.empty() ? ProgramNames() : programs) {
    const auto listed = std::find_if(Listing().begin(), Listing().end(),
                                     [&](const Listed& l) { return program == l.program; });
    if (listed == Listing().end()) Stop("'" + program + "' is no program of this build");
    for (const char* file : listed->builds) {
      const bool twin = std::find(listed->twins.begin(), listed->twins.end(), file) !=
                        listed->twins.end();
      if (!twin || twins == Twins::kIncluded) builds.push_back({program, file, twin});
    }
  }
  return builds;
}

void PrintTo(const Build& build, std::ostream* os) { *os << build.file; }

std::string BuildName(const testing::TestParamInfo<Build>& info) {
  return testing_support::TestName(info.param.file);
}

const std::vector<ProgramFacts>& AllFacts() {
  static const std::vector<ProgramFacts> facts = {
      {.name = "primes-cached",
       .answers = "20000 p.txt\n",
       .first_read = "the count",
       .allocates = true,
       .line_prompts = {"an integer n", "Enter the filename:"}},
      {.name = "primes-trial",
       .answers = "500 p.txt\n",
       .first_read = "the count",
       .allocates = true,
       .line_prompts = {"an integer n", "Enter the filename:"}},
      {.name = "sinetable",
       .answers = "0 1 0.25\n",
       .first_read = "the minimum",
       .line_prompts = {"please enter the min value", "please enter the max value",
                        "please enter the step value"}},
      {.name = "charfreq",
       .answers = "in out\n",
       .input_file = "in",
       .first_read = "the input file name",
       .allocates = true,
       .line_prompts = {"Read the file:", "Output file:"}},
      {.name = "pairfreq",
       .answers = "in out\n",
       .input_file = "in",
       .first_read = "the input file name",
       .allocates = true,
       .line_prompts = {"Read the file:", "Output file:"}},
      {.name = "funcvalue",
       .answers = "2\n",
       .first_read = "the number",
       .open_prompts = {"please enter the number you want to compute"}},
      {.name = "cosinelist",
       .answers = "2\n",
       .input_file = "input",
       .first_read = "the count",
       .allocates = true,
       .open_prompts = {"How many numbers?\t"}},
      {.name = "greeting"},
  };
  return facts;
}

const ProgramFacts& FactsOf(const std::string& program) {
  for (const ProgramFacts& facts : AllFacts())
    if (program == facts.name) return facts;
  Stop("no facts of the program '" + program + "'");
}

}  // namespace testing_support
