// The programs of this build, their variants, and what the tests know of each program's
// dialogue. The list of programs is the build's own (add_program in CMake): every test that runs
// each program, or each build of one, takes it from here, and a test checks that the facts below
// cover exactly the programs of that list.
#pragma once

#include <gtest/gtest.h>

#include <optional>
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

// How a failing run is set up beside its answers.
enum class Setup {
  kAsUsual,
  kNoInputFile,      // the file the program reads is missing
  kInputIsAFolder,   // the file the program reads is a folder, which opens but cannot be read
  kStdinClosed,      // standard input closed
  kStdoutClosed,     // standard output closed
  kStdoutFull,       // standard output on /dev/full
  kTooLittleMemory,  // an address space of 64 MiB, enough to start and too little for a table
  kStdoutLimited,    // standard output on a file, under a file size limit of 0
  kFileLimited,      // a file size limit of 0
  kLockFails,        // every flock fails with EIO
  kReportLockFails,  // every flock for an exclusive lock fails with ENOMEM
  kTruncateFails,    // ftruncate fails with EIO
  kSyncFails,        // fsync fails with EIO
};

// A run that fails, and the message of its failure after "NAME: ".
struct Failure {
  std::string answers;
  Setup setup;
  std::string message;
};

// The report of a program that writes one, with two runs of it: one with a small report, one
// with a report of many blocks. Each answer is followed by the report's name.
struct ReportRuns {
  const char* small_answer;
  const char* large_answer;
  const char* dialogue;  // the whole of standard output, the seconds of a search as N
  const char* input;     // the file the small answer reads, or none
};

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
  // Every way the program fails: each failure that names a file, each read and write failure,
  // and the names that make the longest messages. Running out of memory is found by a scan of
  // limits, as what runs out first differs from build to build.
  std::vector<Failure> failures = {};
  std::optional<ReportRuns> report = std::nullopt;  // none for a program that writes no report
};

// The facts of every program, and those of one, or none for a name without facts. A test that
// runs each program takes those of the programs the table holds; the test of the table itself
// names each program that it lacks.
const std::vector<ProgramFacts>& AllFacts();
const ProgramFacts* FindFacts(const std::string& program);

}  // namespace testing_support
