#include "tests/programs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
      const bool twin =
          std::find(listed->twins.begin(), listed->twins.end(), file) != listed->twins.end();
      if (!twin || twins == Twins::kIncluded) builds.push_back({program, file, twin});
    }
  }
  return builds;
}

void PrintTo(const Build& build, std::ostream* os) { *os << build.file; }

std::string BuildName(const testing::TestParamInfo<Build>& info) {
  return testing_support::TestName(info.param.file);
}

namespace {

// The names that make the longest messages, made on first use, as the table is.
struct LongNames {
  std::string too_long = std::string(4096, 'n');  // longer than any name that can be read
  // The longest name that can be read, of bytes that each take four characters in a message:
  // no component of it can be opened.
  std::string controls = std::string(4095, '\x01');
  std::string shown;  // controls as a message shows it
};

const LongNames& Long() {
  static const LongNames made = [] {
    LongNames names;
    for (std::size_t i = 0; i < names.controls.size(); ++i) names.shown += "\\001";
    return names;
  }();
  return made;
}

constexpr const char* kWriteError = "write error: No space left on device";
constexpr const char* kClosed = "write error: Bad file descriptor";
constexpr const char* kTooLarge = "write error: File too large";

// The failures of the two prime programs, which read and write alike.
std::vector<Failure> PrimeFailures() {
  const LongNames& names = Long();
  return {
      {"", Setup::kAsUsual, "cannot read the count: end of input"},
      {"ten p", Setup::kAsUsual, "cannot read the count: not a number"},
      {"0x100000000 p", Setup::kAsUsual, "cannot read the count: out of range"},
      {"105097566 p", Setup::kAsUsual,
       "cannot find 105097566 primes: at most 105097565 fit in 32-bit integers"},
      {"5", Setup::kAsUsual, "cannot read the file name: end of input"},
      {"5 " + names.too_long, Setup::kAsUsual, "cannot read the file name: File name too long"},
      {"5 nodir/p", Setup::kAsUsual, "cannot create 'nodir/p': No such file or directory"},
      {"5 " + names.controls, Setup::kAsUsual,
       "cannot create '" + names.shown + "': File name too long"},
      {std::string("5 p\0", 4), Setup::kAsUsual,
       "cannot create 'p\\000': the name holds a zero byte"},
      {"1000 /dev/full", Setup::kAsUsual, "cannot write '/dev/full': No space left on device"},
      {"100000000 p", Setup::kTooLittleMemory, "Cannot allocate memory"},
      {"5 p", Setup::kStdinClosed, "cannot read the count: Bad file descriptor"},
      {"5 p", Setup::kStdoutClosed, kClosed},
      {"5 p", Setup::kStdoutFull, kWriteError},
      {"5 p", Setup::kStdoutLimited, kTooLarge},
      {"1000 p", Setup::kFileLimited, "cannot write 'p': File too large"},
      {"5 p", Setup::kLockFails, "cannot lock 'p': Input/output error"},
      {"5 p", Setup::kReportLockFails, "cannot lock 'p': Cannot allocate memory"},
      {"5 p", Setup::kTruncateFails, "cannot create 'p': Input/output error"},
      {"5 p", Setup::kSyncFails, "cannot write 'p': Input/output error"},
  };
}

// The failures of the two counting programs, which read and write alike.
std::vector<Failure> CountFailures() {
  const LongNames& names = Long();
  return {
      {"", Setup::kAsUsual, "cannot read the input file name: end of input"},
      {"in", Setup::kAsUsual, "cannot read the output file name: end of input"},
      {names.too_long, Setup::kAsUsual, "cannot read the input file name: File name too long"},
      {"missing out", Setup::kAsUsual, "cannot open 'missing': No such file or directory"},
      {names.controls + " out", Setup::kAsUsual,
       "cannot open '" + names.shown + "': File name too long"},
      {std::string("in\0 out", 7), Setup::kAsUsual,
       "cannot open 'in\\000': the name holds a zero byte"},
      {". out", Setup::kAsUsual, "cannot read '.': Is a directory"},
      {"in nodir/out", Setup::kAsUsual, "cannot create 'nodir/out': No such file or directory"},
      {"in " + names.controls, Setup::kAsUsual,
       "cannot create '" + names.shown + "': File name too long"},
      {"in /dev/full", Setup::kAsUsual, "cannot write '/dev/full': No space left on device"},
      {"in out", Setup::kStdinClosed, "cannot read the input file name: Bad file descriptor"},
      {"in out", Setup::kStdoutClosed, kClosed},
      {"in out", Setup::kStdoutFull, kWriteError},
      {"in out", Setup::kStdoutLimited, kTooLarge},
      {"in out", Setup::kFileLimited, "cannot write 'out': File too large"},
      {"in out", Setup::kLockFails, "cannot lock 'in': Input/output error"},
      {"in out", Setup::kReportLockFails, "cannot lock 'out': Cannot allocate memory"},
      {"in out", Setup::kTruncateFails, "cannot create 'out': Input/output error"},
      {"in out", Setup::kSyncFails, "cannot write 'out': Input/output error"},
  };
}

constexpr const char* kCountDialogue = "Read the file:\nOutput file:\n";
constexpr const char* kPrimesDialogue =
    "an integer n\nThe integer n= 5\nUsing N.00 sec. \nEnter the filename:\n";

}  // namespace

const std::vector<ProgramFacts>& AllFacts() {
  static const std::vector<ProgramFacts> facts = {
      {.name = "primes-cached",
       .answers = "20000 p.txt\n",
       .first_read = "the count",
       .allocates = true,
       .line_prompts = {"an integer n", "Enter the filename:"},
       .failures = PrimeFailures(),
       .report = ReportRuns{"5 ", "100000 ", kPrimesDialogue, nullptr}},
      {.name = "primes-trial",
       .answers = "500 p.txt\n",
       .first_read = "the count",
       .allocates = true,
       .line_prompts = {"an integer n", "Enter the filename:"},
       .failures = PrimeFailures(),
       .report = ReportRuns{"5 ", "3000 ", kPrimesDialogue, nullptr}},
      {.name = "sinetable",
       .answers = "0 1 0.25\n",
       .first_read = "the minimum",
       .line_prompts = {"please enter the min value", "please enter the max value",
                        "please enter the step value"},
       .failures =
           {
               {"", Setup::kAsUsual, "cannot read the minimum: end of input"},
               {"x", Setup::kAsUsual, "cannot read the minimum: not a number"},
               {"1e39", Setup::kAsUsual, "cannot read the minimum: out of range"},
               {"0", Setup::kAsUsual, "cannot read the maximum: end of input"},
               {"0 1", Setup::kAsUsual, "cannot read the step: end of input"},
               {"0 1 0", Setup::kAsUsual, "the step must not be zero"},
               {"0 1e9 1e-9", Setup::kAsUsual, "the table would have too many rows"},
               {"0 1 0.25", Setup::kStdinClosed, "cannot read the minimum: Bad file descriptor"},
               {"0 1 0.25", Setup::kStdoutClosed, kClosed},
               {"0 1000 0.001", Setup::kStdoutFull, kWriteError},
               {"0 1000 0.001", Setup::kStdoutLimited, kTooLarge},
           }},
      {.name = "charfreq",
       .answers = "in out\n",
       .input_file = "in",
       .first_read = "the input file name",
       .allocates = true,
       .line_prompts = {"Read the file:", "Output file:"},
       .failures = CountFailures(),
       .report = ReportRuns{"small ", "large ", kCountDialogue, "small"}},
      {.name = "pairfreq",
       .answers = "in out\n",
       .input_file = "in",
       .first_read = "the input file name",
       .allocates = true,
       .line_prompts = {"Read the file:", "Output file:"},
       .failures = CountFailures(),
       .report = ReportRuns{"small ", "large ", kCountDialogue, "small"}},
      {.name = "funcvalue",
       .answers = "2\n",
       .first_read = "the number",
       .open_prompts = {"please enter the number you want to compute"},
       .failures =
           {
               {"", Setup::kAsUsual, "cannot read the number: end of input"},
               {"x", Setup::kAsUsual, "cannot read the number: not a number"},
               {"-1e39", Setup::kAsUsual, "cannot read the number: out of range"},
               {"2", Setup::kStdinClosed, "cannot read the number: Bad file descriptor"},
               {"2", Setup::kStdoutClosed, kClosed},
               {"2", Setup::kStdoutFull, kWriteError},
               {"2", Setup::kStdoutLimited, kTooLarge},
           }},
      {.name = "cosinelist",
       .answers = "2\n",
       .input_file = "input",
       .first_read = "the count",
       .allocates = true,
       .open_prompts = {"How many numbers?\t"},
       .failures =
           {
               {"", Setup::kAsUsual, "cannot read the count: end of input"},
               {"x", Setup::kAsUsual, "cannot read the count: not a number"},
               {"2147483648", Setup::kAsUsual, "cannot read the count: out of range"},
               {"101", Setup::kAsUsual, "cannot list 101 numbers: at most 100 fit in the table"},
               {"5", Setup::kAsUsual, "cannot read number 5 from 'input': end of input"},
               {"1", Setup::kNoInputFile, "cannot open 'input': No such file or directory"},
               {"1", Setup::kInputIsAFolder, "cannot read number 1 from 'input': Is a directory"},
               {"2", Setup::kStdinClosed, "cannot read the count: Bad file descriptor"},
               {"2", Setup::kStdoutClosed, kClosed},
               {"2", Setup::kStdoutFull, kWriteError},
               {"2", Setup::kStdoutLimited, kTooLarge},
               {"2", Setup::kLockFails, "cannot lock 'input': Input/output error"},
           }},
      {.name = "greeting",
       .failures =
           {
               {"", Setup::kStdoutClosed, kClosed},
               {"", Setup::kStdoutFull, kWriteError},
               {"", Setup::kStdoutLimited, kTooLarge},
           }},
  };
  return facts;
}

const ProgramFacts* FindFacts(const std::string& program) {
  for (const ProgramFacts& facts : AllFacts())
    if (program == facts.name) return &facts;
  return nullptr;
}

}  // namespace testing_support
