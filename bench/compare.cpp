#include "bench/compare.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps the fastest time per iteration of every benchmark while the console table is printed.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads as plain text.
  CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.run_name.function_name;
      auto [it, fresh] = best.emplace(name, seconds);
      if (!fresh) it->second = std::min(it->second, seconds);
      if (fresh) order.push_back(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> best;
  std::vector<std::string> order;
};

}  // namespace

// The repetitions of all the benchmarks run shuffled together, so that a busy spell of the
// machine falls on both sides of a ratio rather than on one; flags given on the command line
// come after and win.
int RunAndCompare(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  for (const std::string& name : reporter.order) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos || name.substr(slash + 1) == "baseline") continue;
    const auto baseline = reporter.best.find(name.substr(0, slash) + "/baseline");
    if (baseline == reporter.best.end()) continue;
    const double t = reporter.best[name];
    std::printf("%-40s %10.3f ms against baseline %10.3f ms: %.2fx faster (%.3f of the baseline)\n",
                name.c_str(), t * 1e3, baseline->second * 1e3, baseline->second / t,
                t / baseline->second);
  }
  return 0;
}
