// The sample sessions of the README and the examples of the man pages, run as they stand: each
// command in a fresh folder, with the programs of this build, must print what the page shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::EmulatorPrefix;
using testing_support::ProgramFacts;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// One command of a sample and what it prints, standard output and standard error together.
struct Step {
  std::string command;
  std::string input;  // what the user typed, for a program started from the README
  std::string shown;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The commands of a block of lines in which each command follows "$ ".
std::vector<Step> Steps(const std::vector<std::string>& block) {
  std::vector<Step> steps;
  for (const std::string& line : block) {
    if (line.rfind("$ ", 0) == 0)
      steps.push_back({line.substr(2), "", ""});
    else if (!steps.empty())
      steps.back().shown += line + "\n";
  }
  return steps;
}

// The text of a man page's example line: \e is a backslash, \- a minus sign. Any other escape
// is reported, so that no example is compared with a guess.
std::string Unescape(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
    } else if (i + 1 < line.size() && (line[i + 1] == 'e' || line[i + 1] == '\\')) {
      text += '\\';
      ++i;
    } else if (i + 1 < line.size() && line[i + 1] == '-') {
      text += '-';
      ++i;
    } else {
      ADD_FAILURE() << "an escape this test does not know: " << line;
    }
  }
  return text;
}

// The lines between .nf and .fi in the EXAMPLES section of a man page.
std::vector<std::vector<std::string>> ManExamples(const std::string& page) {
  std::vector<std::vector<std::string>> blocks;
  bool in_examples = false, in_block = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      in_examples = line == ".SH EXAMPLES";
    } else if (in_examples && line == ".nf") {
      blocks.emplace_back();
      in_block = true;
    } else if (line == ".fi") {
      in_block = false;
    } else if (in_block) {
      blocks.back().push_back(Unescape(line));
    }
  }
  return blocks;
}

// The README's sessions: the fenced blocks that begin with a command.
std::vector<std::vector<std::string>> ReadmeSessions(const std::string& readme) {
  std::vector<std::vector<std::string>> blocks;
  bool in_block = false;
  for (const std::string& line : Lines(readme)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      if (in_block) blocks.emplace_back();
    } else if (in_block) {
      blocks.back().push_back(line);
    }
  }
  std::erase_if(blocks, [](const std::vector<std::string>& b) {
    return b.empty() || b[0].rfind("$ ", 0) != 0;
  });
  return blocks;
}

// In a README session the user's answers are shown where they were typed: on the line after
// a prompt line, or after a prompt that ends without a line end. Takes them out of what the
// program is shown to print and into its input.
void SeparateTheAnswers(Step& step) {
  std::vector<std::string> line_prompts, open_prompts;
  for (const ProgramFacts& facts : testing_support::AllFacts()) {
    line_prompts.insert(line_prompts.end(), facts.line_prompts.begin(), facts.line_prompts.end());
    open_prompts.insert(open_prompts.end(), facts.open_prompts.begin(), facts.open_prompts.end());
  }
  std::string shown;
  bool answer_next = false;
  for (const std::string& line : Lines(step.shown)) {
    if (answer_next) {
      step.input += line + "\n";
      answer_next = false;
      continue;
    }
    bool open = false;
    for (const std::string& prompt : open_prompts) {
      if (line.rfind(prompt, 0) == 0 && line.size() > prompt.size()) {
        shown += prompt;
        step.input += line.substr(prompt.size()) + "\n";
        open = true;
      }
    }
    if (open) continue;
    shown += line + "\n";
    for (const std::string& prompt : line_prompts) answer_next = answer_next || line == prompt;
  }
  step.shown = shown;
}

// A folder in which each of the builds is the command of its program's name, for the commands
// of a sample to find on the PATH: a link to the build's file, or in a cross build a script that
// starts it through the emulator.
class Programs {
 public:
  explicit Programs(const std::vector<Build>& builds) {
    const std::string emulator = EmulatorPrefix();
    for (const Build& build : builds) {
      const std::string command = dir_.File(build.program);
      const std::string file = ProgramPath(build.file);
      if (emulator.empty()) {
        std::filesystem::create_symlink(file, command);
        continue;
      }
      WriteFile(command, "#!/bin/sh\nexec " + emulator + "'" + file + "' \"$@\"\n");
      std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    }
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Every program as the build makes it, but for those with a build among chosen, which runs
// instead.
std::vector<Build> EveryProgramBut(const std::vector<Build>& chosen) {
  std::vector<Build> builds;
  for (const std::string& program : testing_support::ProgramNames()) {
    const auto it = std::find_if(chosen.begin(), chosen.end(),
                                 [&](const Build& b) { return b.program == program; });
    builds.push_back(it != chosen.end() ? *it : BuildsOf({program}).front());
  }
  return builds;
}

// Runs the steps one after another in one fresh folder, as a user would type them, with the
// programs of the folder given.
void ExpectEachStepShowsWhatItPrints(const Programs& programs, const std::vector<Step>& steps) {
  TempDir dir;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    RunOptions options;
    options.cwd = dir.path();
    options.native = true;
    options.input = step.input;
    options.arguments = {"-c",
                         "PATH='" + programs.path() + "':\"$PATH\"; exec 2>&1; " + step.command};
    const RunResult r = RunProgram("/bin/sh", options);
    EXPECT_EQ(testing_support::WithoutTheSeconds(r.out),
              testing_support::WithoutTheSeconds(step.shown));
    EXPECT_EQ(r.err, "");
  }
}

// The examples of each program's page, run by the program and by each of its variants.
class ManPage : public testing::TestWithParam<Build> {};

TEST_P(ManPage, ExamplesPrintWhatTheyShow) {
  const auto blocks = ManExamples(
      ReadFile(std::string(SMALLTOOLS_SOURCE_DIR) + "/man/" + GetParam().program + ".1"));
  ASSERT_FALSE(blocks.empty());
  const Programs programs(EveryProgramBut({GetParam()}));
  for (const auto& block : blocks) ExpectEachStepShowsWhatItPrints(programs, Steps(block));
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(BuildsOf()), testing_support::BuildName);

// The programs a session of the README runs: 0 for every program as the build makes it, 1 for
// each program in its first variant where it has one, and so on.
class Readme : public testing::TestWithParam<std::size_t> {};

std::vector<std::size_t> Variations() {
  std::size_t most = 0;
  for (const std::string& program : testing_support::ProgramNames())
    most = std::max(most, BuildsOf({program}).size());
  std::vector<std::size_t> variations;
  for (std::size_t k = 0; k < most; ++k) variations.push_back(k);
  return variations;
}

// A session starts a program as build/default/bin/NAME; the other commands make and show files.
TEST_P(Readme, SessionsPrintWhatTheyShow) {
  std::vector<Build> chosen;
  for (const std::string& program : testing_support::ProgramNames()) {
    const std::vector<Build> builds = BuildsOf({program});
    chosen.push_back(builds[std::min(GetParam(), builds.size() - 1)]);
  }
  const Programs programs(chosen);
  const auto blocks = ReadmeSessions(ReadFile(std::string(SMALLTOOLS_SOURCE_DIR) + "/README.md"));
  ASSERT_GE(blocks.size(), 7u);
  const std::string prefix = "build/default/bin/";
  for (const auto& block : blocks) {
    std::vector<Step> steps = Steps(block);
    for (Step& step : steps) {
      if (step.command.rfind(prefix, 0) != 0) continue;
      SeparateTheAnswers(step);
      step.command = step.command.substr(prefix.size());
    }
    ExpectEachStepShowsWhatItPrints(programs, steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, Readme, testing::ValuesIn(Variations()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                           return param.param == 0 ? std::string("programs")
                                                   : "variant" + std::to_string(param.param);
                         });

}  // namespace
