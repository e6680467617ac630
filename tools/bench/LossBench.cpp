#include "tools/bench/LossBench.h"

#include <algorithm>
#include <cstdio>

#include "link/CCommand.h"
#include "tools/bench/ParamReadRun.h"
#include "tools/sim/SimLossPattern.h"

namespace bench {
namespace {

constexpr int kDrawn = 400;  // more requests than any run sends

LossRun RunPlainRule(const SimLossPattern& pattern) {
  LossRun result;
  const std::vector<int>& lost = pattern.Lost();
  for (std::uint32_t request = 0; request < CCommand().GetRequestCount(kParamGroup); ++request) {
    int sent = 0;
    bool answered = false;
    while (sent < 3 && !answered) {
      ++sent;
      answered = !std::binary_search(lost.begin(), lost.end(), ++result.transmissions);
    }
    result.mostForOneRequest = std::max(result.mostForOneRequest, sent);
    if (!answered) return result;
  }
  result.done = true;
  return result;
}

}  // namespace

LossFigures CompareLoss(int permille, int runs, bool verbose) {
  LossFigures figures;
  for (int seed = 1; seed <= runs; ++seed) {
    const SimLossPattern pattern(static_cast<std::uint32_t>(seed), permille, kDrawn);
    const LossRun run = RunOurs(pattern.Faults());
    figures.ours.Add(run);
    figures.plain.Add(RunPlainRule(pattern));
    if (verbose) {
      std::printf("  seed %2d: %s, %d transmissions (%s)\n", seed, run.done ? "done" : "given up", run.transmissions,
                  pattern.Text().c_str());
    }
  }
  return figures;
}

}  // namespace bench
