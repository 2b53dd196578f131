// The sample sessions of the README and the examples of the man pages, run as they stand: each
// command in a fresh folder, with the programs of this build, must print what the page shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run.h"

namespace {

using testing_support::EmulatorPrefix;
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
  static const char* const kLinePrompts[] = {"an integer n",
                                             "Enter the filename:",
                                             "please enter the min value",
                                             "please enter the max value",
                                             "please enter the step value",
                                             "Read the file:",
                                             "Output file:"};
  static const std::string kOpenPrompts[] = {"please enter the number you want to compute",
                                             "How many numbers?\t"};
  std::string shown;
  bool answer_next = false;
  for (const std::string& line : Lines(step.shown)) {
    if (answer_next) {
      step.input += line + "\n";
      answer_next = false;
      continue;
    }
    bool open = false;
    for (const std::string& prompt : kOpenPrompts) {
      if (line.rfind(prompt, 0) == 0 && line.size() > prompt.size()) {
        shown += prompt;
        step.input += line.substr(prompt.size()) + "\n";
        open = true;
      }
    }
    if (open) continue;
    shown += line + "\n";
    for (const char* prompt : kLinePrompts) answer_next = answer_next || line == prompt;
  }
  step.shown = shown;
}

// The folder of the programs as the commands name them. In a cross build it holds scripts
// that start each program through the emulator.
class Programs {
 public:
  Programs() {
    const std::string emulator = EmulatorPrefix();
    const std::string bin = std::filesystem::path(ProgramPath("x")).parent_path().string();
    if (emulator.empty()) {
      path_ = bin;
      return;
    }
    path_ = wrappers_.path();
    for (const auto& entry : std::filesystem::directory_iterator(bin)) {
      const std::string file = wrappers_.File(entry.path().filename().string());
      WriteFile(file, "#!/bin/sh\nexec " + emulator + "'" + entry.path().string() + "' \"$@\"\n");
      std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
  }
  const std::string& path() const { return path_; }

 private:
  TempDir wrappers_;
  std::string path_;
};

// Runs the steps one after another in one fresh folder, as a user would type them.
void ExpectEachStepShowsWhatItPrints(const std::vector<Step>& steps) {
  static const Programs programs;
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

class ManPage : public testing::TestWithParam<const char*> {};

TEST_P(ManPage, ExamplesPrintWhatTheyShow) {
  const auto blocks =
      ManExamples(ReadFile(std::string(SMALLTOOLS_SOURCE_DIR) + "/man/" + GetParam() + ".1"));
  ASSERT_FALSE(blocks.empty());
  for (const auto& block : blocks) ExpectEachStepShowsWhatItPrints(Steps(block));
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage,
                         testing::Values("primes-cached", "primes-trial", "sinetable", "charfreq",
                                         "pairfreq", "funcvalue", "cosinelist", "greeting"),
                         [](const testing::TestParamInfo<const char*>& page) {
                           std::string name = page.param;
                           std::erase(name, '-');
                           return name;
                         });

// A session starts a program as build/default/bin/NAME; the other commands make and show files.
TEST(Readme, SessionsPrintWhatTheyShow) {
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
    ExpectEachStepShowsWhatItPrints(steps);
  }
}

}  // namespace
