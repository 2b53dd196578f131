// interleaved ROUNDS INPUT PROGRAM...: times whole runs of each program, started one after
// another in every round, each with standard input read from INPUT and standard output thrown
// away, and prints each program's median time and its ratio to the first program's. A run
// costs as little as a start costs here (a posix_spawn and a wait), so a program that ends at
// once is timed by its start alone. The order of the programs turns round every other round, so
// that neither gains from following the other, and a slower spell of the machine falls on all
// of them alike.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A few rounds before the timed ones bring the programs and their libraries into the page
// cache.
constexpr int kWarmUpRounds = 20;

[[noreturn]] void Fail(const char* what, const char* path) {
  std::fprintf(stderr, "interleaved: %s %s\n", what, path);
  std::exit(1);
}

// One whole run of the program, in seconds, from before it is spawned until it has been waited
// for. A run that does not exit with status 0 ends the measurement.
double TimeRun(const char* path, const posix_spawn_file_actions_t& actions) {
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0) Fail("cannot start", path);
  if (waitpid(pid, &status, 0) != pid) Fail("cannot wait for", path);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a run failed:", path);
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (argc < 4 || rounds < 1) {
    std::fprintf(stderr, "usage: interleaved ROUNDS INPUT PROGRAM...\n");
    return 2;
  }
  const char* input = argv[2];
  const std::vector<const char*> programs(argv + 3, argv + argc);
  const std::size_t count = programs.size();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  std::vector<std::vector<double>> times(count);
  for (int round = -kWarmUpRounds; round < rounds; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t p = round % 2 == 0 ? k : count - 1 - k;
      const double t = TimeRun(programs[p], actions);
      if (round >= 0) times[p].push_back(t);
    }
  }
  posix_spawn_file_actions_destroy(&actions);

  const double first = Median(times[0]);
  for (std::size_t p = 0; p < count; ++p) {
    const double median = Median(times[p]);
    const std::string path = programs[p];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("   %-24s median %9.1f us of %d runs, %.3f of the first\n", name.c_str(),
                median * 1e6, rounds, median / first);
  }
  return 0;
}
