// The programs of this build, their variants, and what the tests know of each program's
// dialogue. The list of programs is the build's own (add_program in CMake): every test that runs
// each program, or each build of one, takes it from here, and a test checks that the facts below
// cover exactly the programs of that list.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// One build of a program: the program itself, or one of its variants, a file of bin/.
struct Build {
  std::string program;  // the name the program gives itself in its messages, and its man page's
  std::string file;     // the name of the file that runs this build
  // Whether the build runs an emulated twin of an entry, which carries out each instruction of
  // a fast path lane by lane, many times slower: such a build runs the cases that try its
  // entry, not every case of every suite.
  bool twin = false;
};

// Every program, in the order the build makes them.
std::vector<std::string> ProgramNames();

// The builds of the programs named, each program first and then its variants; of every program
// when none is named. A name that is no program of the build ends the test program. The twins
// come only when asked for.
enum class Twins { kLeftOut, kIncluded };
std::vector<Build> BuildsOf(const std::vector<std::string>& programs = {},
                            Twins twins = Twins::kLeftOut);

// Builds as test parameters, shown and named by their file (a test name primes_cached_plain).
void PrintTo(const Build& build, std::ostream* os);
std::string BuildName(const testing::TestParamInfo<Build>& info);

// What the tests know of one program's dialogue.
struct ProgramFacts {
  const char* name = nullptr;
  const char* answers = "";          // the answers of a run that goes well
  const char* input_file = nullptr;  // the file that run reads, written before each run, or none
  const char* first_read = nullptr;  // what the first read is called in a message, or none
  bool allocates = false;  // whether the run takes memory of its own: a table, a block, a stream
  // The prompts, as a session on a terminal shows them: each line prompt is a line of its own,
  // and the answer is typed on the line after it; an open prompt ends without a line end, and
  // the answer is typed after it on the same line.
  std::vector<std::string> line_prompts = {};
  std::vector<std::string> open_prompts = {};
};

// The facts of every program, and those of one; a name without facts ends the test program.
const std::vector<ProgramFacts>& AllFacts();
const ProgramFacts& FactsOf(const std::string& program);

}  // namespace testing_support
