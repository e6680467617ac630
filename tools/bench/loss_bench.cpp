// vmq-bench-loss: the link on a line that loses replies at random. Group 6
// (25 reads of one size) through our master against the simulator paced at
// 38400 bit/s, the reply time-out 100 ms; 30 seeded runs per loss rate. For
// each rate: the runs that got every reply, the transmissions a run (every
// frame the simulator received, the link's syncs too), the syncs a run, and
// the most transmissions of one request; beside them, from the same loss
// patterns, the plain rule (each request sent until answered, at most three
// times), which takes any reply as its own; the runs with a reply taken for
// another request's.
// Usage: vmq-bench-loss [RUNS [-v]]  (-v: each of our runs with its pattern)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bench/LossBench.h"

namespace {

void Report(const char* who, const bench::LossTally& tally) {
  std::printf("    %-10s %2d / %d runs done  %2d wrong  %5.1f transmissions a run (%4.1f syncs)"
              "  at most %d for one request\n",
              who, tally.done, tally.runs, tally.wrong, tally.PerRun(), tally.SyncsPerRun(), tally.most);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
  std::printf("Replies lost at random: group 6 (25 reads), %d bit/s paced, %d seeded runs per rate\n",
              bench::kLossBaud, runs);
  for (const int permille : {50, 100}) {
    const bench::LossFigures figures = bench::CompareLoss(permille, runs, verbose);
    std::printf("  %d %% of the replies lost\n", permille / 10);
    Report("ours", figures.ours);
    Report("plain rule", figures.plain);
  }
  return 0;
}
