#include "bench/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

struct TempDir {
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/smalltools-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a directory for the benchmark files");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

}  // namespace

const std::string& BenchDir() {
  static const TempDir dir;
  return dir.path;
}

std::string WriteBenchFile(const std::string& name, const std::string& content) {
  const std::string path = BenchDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() ||
      std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path);
  return path;
}

void RunProgram(benchmark::State& state, const std::string& program, const std::string& answers) {
  const std::string path = std::string(SMALLTOOLS_BIN_DIR) + "/" + program;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("a run of " + path + " failed").c_str());
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
